#pragma once
// The minutes editor.

#include <QDate>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "features/meeting/edit/edit_minutes_model.h"
#include "ui/navigator.h"

class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;
namespace ui {
class Button;
}

// Opens the editor of `minutes` (the minutes on display) of meeting `meetingId`, whose owners are
// shown by the names the user gave its speakers (`speakerNames`: label -> name); completes with
// the saved minutes, or none when the user left without saving.
QCoro::Task<std::optional<qv::Minutes>> openEditMinutesScreen(Navigator* navigator, QString meetingId,
                                                              qv::Minutes minutes,
                                                              QMap<QString, QString> speakerNames = {});

// The full-page editor: the summary, the key takeaways, the decisions and the action items (task,
// owner, due). Nothing is sent until Save, which sends the four sections at once and closes with
// the minutes as the service then holds them. Leaving with unsaved edits (the back arrow, Escape)
// asks first whether to discard them; leaving while they are being saved waits for the answer.
class EditMinutesScreen : public ResultPage<qv::Minutes> {
  Q_OBJECT
 public:
  EditMinutesScreen(QString meetingId, const qv::Minutes& minutes, QMap<QString, QString> speakerNames = {},
                    QWidget* parent = nullptr);

 private:
  friend class EditMinutesScreenTestPeer;

  enum class ListKind { KeyPoints, Decisions };
  struct State {
    QString meetingId;
    QMap<QString, QString> speakerNames;  // an owner that is a speaker's label is shown by its name
    QDate today;                          // the day the editor opened: a due written without its year is of its year
    MinutesDraft start;                   // the minutes as opened
    MinutesDraft draft;
    bool saving = false;
    bool asking = false;      // the question before leaving is open
    QPointer<QWidget> added;  // the field of a row just added, until it has been scrolled to
  };

 private:
  BoundTask<> _save();
  // The back arrow and Escape: closes at once without edits, else asks whether to discard them,
  // save them or stay; while a save is on its way, says so and leaves the closing to its answer.
  BoundTask<> _leave();
  QStringList& _list(ListKind kind) {
    return kind == ListKind::KeyPoints ? _state.draft.keyPoints : _state.draft.decisions;
  }
  // The section's heading with its add button; a row added takes the focus and is scrolled to.
  QWidget* _sectionLabel(const QString& text, QVBoxLayout* rows, std::function<void()> onAdd);
  void _focusAdded(QVBoxLayout* rows);
  void _revealAdded();
  QWidget* _listField(ListKind kind, int index);
  QWidget* _actionCard(int index);
  BoundTask<> _pickOwner(int index);
  // The owner as the minutes show it: a speaker's given name, else the owner; "Unassigned" for none.
  QString _ownerName(const std::optional<QString>& owner) const;
  void _rebuildLists();
  void refresh();

  State _state;
  ui::Button* _saveButton = nullptr;
  QScrollArea* _scroll = nullptr;
  QPlainTextEdit* _summary = nullptr;
  QVBoxLayout* _keyPointRows = nullptr;
  QVBoxLayout* _decisionRows = nullptr;
  QVBoxLayout* _actionRows = nullptr;
};
