#pragma once
// Asking the service a question about one meeting: the answer comes with cited transcript
// segments, and a cited segment opens in the transcript.

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QWidget>

#include <optional>

#include "api/models/meeting.h"
#include "core/bound_task.h"

class DetailHost;
class QLabel;
class QVBoxLayout;

namespace ui {
class ProgressRing;
class IconButton;
class TextField;
}  // namespace ui

// The meeting screen's ask action: the sheet, over the screen; a chosen citation opens its segment
// in the transcript.
QCoro::Task<> openAskSheet(DetailHost* host);

// The segments the citation cards show: of the first three citations, those that name a segment
// of a transcript with `segmentCount` segments, in order.
QList<int> citedSegments(const QList<int>& citations, int segmentCount);

// The sheet's content; the working values live with it and go when it closes.
class AskSheet : public QWidget {
  Q_OBJECT
 public:
  AskSheet(QString meetingId, QList<qv::Segment> segments, QWidget* parent = nullptr);

  // The question field, which takes the keyboard as the sheet opens.
  ui::TextField* questionField() const { return _question; }

 signals:
  // A citation card was tapped.
  void segmentChosen(int index);

 private:
  friend class AskSheetTestPeer;

  struct State {
    QString meetingId;
    QList<qv::Segment> segments;
    std::optional<QString> answer;
    QList<int> citations;
    bool asking = false;
  };

 private:
  // Asks the question in the field; nothing while asking or for an empty question.
  BoundTask<> _ask();
  void refresh();

  State _state;
  ui::TextField* _question;
  QLabel* _answer;
  QList<QWidget*> _cards;
  ui::IconButton* _sendButton;
  ui::ProgressRing* _ring;
  QVBoxLayout* _cardColumn;
};
