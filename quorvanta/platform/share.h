#pragma once
// Sharing a text or files with a subject. The sheet that offers the choices is the application's
// own (copy, save a copy, open, e-mail); these are the steps it runs. Copying and saving happen
// here; opening a file with its default program and starting an e-mail go through the share
// plugin (channel "quorvanta/share_sheet": "openFile", "composeEmail").

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

// What is being shared.
struct ShareRequest {
  QString text;
  QStringList files;  // absolute paths
  QString subject;
};

class Share {
 public:
  virtual ~Share() = default;

  // The one in use; tests install their own (null restores the system's).
  static Share& instance();
  static void setInstance(Share* share);

  // Puts the text on the clipboard.
  virtual void copyText(const QString& text);
  // Copies `file` to `target`, replacing what is there; false when the copy failed (the target
  // is then left as it was).
  virtual bool saveCopy(const QString& file, const QString& target);
  // Opens the file with its default program. Only documents, audio, images and archives are
  // opened, never programs or scripts.
  virtual QCoro::Task<bool> openFile(const QString& file);
  // Starts a new e-mail in the mail program with the subject and body.
  virtual QCoro::Task<bool> email(const QString& subject, const QString& body);
};

// Records the steps instead of taking them, for tests of the screens that share.
class RecordingShare : public Share {
 public:
  struct Step {
    QString action;  // "copy", "save", "open", "email"
    QStringList arguments;
  };
  QList<Step> steps;
  bool answer = true;

  void copyText(const QString& text) override;
  bool saveCopy(const QString& file, const QString& target) override;
  QCoro::Task<bool> openFile(const QString& file) override;
  QCoro::Task<bool> email(const QString& subject, const QString& body) override;
};
