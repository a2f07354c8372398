#pragma once
// Questions asked across all meetings: the service answers from the user's transcripts and
// minutes and names the meetings the answer rests on. The questions of one visit are kept, newest
// first, while the screen is shown.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "api/models/meeting_answers.h"
#include "core/bound_task.h"
#include "ui/navigator.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace ui {
class IconButton;
class ProgressRing;
class TextField;
}  // namespace ui

// One answered question.
struct QA {
  QString question;  // as sent, trimmed
  QString answer;
  QList<qv::AskSource> sources;
};

// The longest question, in characters as the user sees them (and in UTF-16 units when sent).
inline constexpr int kQuestionLimit = 500;
// Above this many characters the field shows its counter.
inline constexpr int kQuestionCounterFrom = 400;

class AskScreen : public Page {
  Q_OBJECT
 public:
  explicit AskScreen(QWidget* parent = nullptr);

 private:
  friend class AskScreenTestPeer;

  struct State {
    QList<QA> history;  // newest first
    bool busy = false;
  };

 private:
  // Validates the field and asks; the send button and Enter run it.
  BoundTask<> _ask();
  void refresh();
  void limitQuestion();
  QWidget* _qaCard(const QA& entry);
  QWidget* _sourceTile(const qv::AskSource& source);
  QWidget* _emptyState();

  State _state;
  ui::TextField* _question;
  QLabel* _counter;
  QList<QWidget*> _cards;  // one per history entry, in order
  ui::IconButton* _send;
  ui::ProgressRing* _ring;
  QStackedWidget* _body;
  QVBoxLayout* _cardColumn;
};

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openAskScreen(Navigator* navigator);
