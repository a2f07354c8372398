#pragma once
// The minutes editor.

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/meeting/edit/edit_minutes_model.h"
#include "ui/navigator.h"

class QPlainTextEdit;
class QVBoxLayout;
namespace ui {
class Button;
}

// Opens the editor of `minutes` (the minutes on display) of meeting `meetingId`; completes with
// the saved minutes, or none when the user left without saving.
QCoro::Task<std::optional<Minutes>> openEditMinutesScreen(Navigator* navigator, QString meetingId, Minutes minutes);

// The full-page editor: the summary, the key takeaways, the decisions and the action items (task,
// owner, due). Nothing is sent until Save, which sends the four sections at once and closes with
// the minutes as the service then holds them. Leaving with unsaved edits (the back arrow, Escape)
// asks first whether to discard them.
class EditMinutesScreen : public ResultPage<Minutes> {
  Q_OBJECT
 public:
  EditMinutesScreen(QString meetingId, const Minutes& minutes, QWidget* parent = nullptr);

  // ---- state (read by tests) ----
  const MinutesDraft& draft() const { return _draft; }
  bool saving() const { return _saving; }
  ui::Button* saveButton() const { return _saveButton; }

  QCoro::Task<> _save();
  // The back arrow and Escape: closes at once without edits, else asks whether to discard them,
  // save them or stay.
  QCoro::Task<> _leave();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class ListKind { KeyPoints, Decisions };
  QStringList& _list(ListKind kind) { return kind == ListKind::KeyPoints ? _draft.keyPoints : _draft.decisions; }
  QWidget* _sectionLabel(const QString& text, std::function<void()> onAdd);
  QWidget* _listField(ListKind kind, int index);
  QWidget* _actionCard(int index);
  QCoro::Task<> _pickOwner(int index);
  void _rebuildLists();
  void refresh();

  QString _meetingId;
  const MinutesDraft _start;  // the minutes as opened
  MinutesDraft _draft;
  bool _saving = false;
  bool _asking = false;  // the question before leaving is open

  ui::Button* _saveButton = nullptr;
  QPlainTextEdit* _summary = nullptr;
  QVBoxLayout* _keyPointRows = nullptr;
  QVBoxLayout* _decisionRows = nullptr;
  QVBoxLayout* _actionRows = nullptr;
};
