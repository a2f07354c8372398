#pragma once
// The read-only view of a meeting kept only on this computer.

#include <QJsonObject>
#include <QList>

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"
#include "core/bound_task.h"
#include "ui/navigator.h"

class QListView;
namespace ui {
class Tabs;
}

// Opens the view of the local record `meeting` (from the home list: a copy with "_local") and
// completes when it closes: true when the user deleted the meeting. The record is read as a
// Meeting; a record whose shape is not a meeting's raises JsonTypeError.
QCoro::Task<bool> openLocalDetailScreen(Navigator* navigator, QJsonObject meeting);

// A banner says where the meeting lives; two tabs show its minutes and transcript; the app bar
// shares the minutes as text, copies them all, or deletes the meeting (here, then on the service).
class LocalDetailScreen : public ResultPage<bool> {
  Q_OBJECT
 public:
  explicit LocalDetailScreen(QJsonObject meeting, QWidget* parent = nullptr);

 private:
  friend class LocalDetailScreenTestPeer;

  struct State {
    qv::Meeting meeting;  // the stored record
  };

 private:
  QWidget* _banner();
  QWidget* _minutesTab();
  QWidget* _transcriptTab();

  // Derived from the record.
  QString _title() const;
  std::optional<QString> _dateLabel() const;
  qv::Minutes _minutes() const { return _state.meeting.minutes.value_or(qv::Minutes{}); }
  const QList<qv::Segment>& _segments() const { return _state.meeting.segments; }
  QString _speaker(const QString& label) const;
  // The text of the minutes with the chosen sections, as shared and copied.
  QString _minutesText(const QSet<QString>& sections) const;

  BoundTask<> _shareText();
  void _copyAll();
  BoundTask<> _delete();

  const State _state;
  ui::Tabs* _tabs = nullptr;
  QListView* _transcript = nullptr;
};

// The text of an action item of a local meeting: the task (or the whole item when it has none),
// " — " and the owner's display name unless unassigned, and the due text in brackets.
QString localActionItemText(const qv::StoredActionItem& item, const std::function<QString(const QString&)>& speaker);
