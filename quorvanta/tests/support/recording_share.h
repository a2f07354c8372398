#pragma once
// A share service that records the steps instead of taking them, for the tests of the screens that
// share: each step with its arguments, answered as the test says.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

#include "platform/share.h"

namespace qvtest {

class RecordingShare : public Share {
 public:
  enum class Action { Copy, Save, Open, Email, System };
  struct Step {
    Action action;
    // Copy: the text. Save: the file and the target. Open: the file. Email and System: the
    // subject, the body or text, then the files.
    QStringList arguments;
  };
  QList<Step> steps;
  bool answer = true;
  QString saveFailure = QStringLiteral("Access is denied.");  // the reason a refused copy gives
  std::optional<MailOutcome> mailAnswer;                      // none: Composed or NotStarted as `answer` says
  bool offersSystemShare = false;

  void copyText(const QString& text) override;
  QCoro::Task<CopyOutcome> saveCopy(QString file, QString target) override;
  QCoro::Task<bool> openFile(QString file) override;
  QCoro::Task<MailOutcome> email(QString subject, QString body, QStringList files) override;
  bool systemShareAvailable() const override;
  QCoro::Task<bool> systemShare(quintptr window, ShareRequest request) override;
};

// The action by its name, in a failed expectation.
void PrintTo(RecordingShare::Action action, std::ostream* out);

}  // namespace qvtest
