#pragma once
// Statistics of the user's meetings: the figures the service counts, and a fifteen-week grid of
// the days with a note to self.

#include <QDate>
#include <QList>
#include <QSet>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/usage_stats.h"
#include "core/bound_task.h"
#include "ui/navigator.h"

class Navigator;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QGridLayout;
class SelfJournalGrid;
namespace ui {
class ProgressRing;
class RefreshArea;
class Card;
}  // namespace ui

// One cell of the self-journal grid.
enum class JournalCell { Future, Marked, Empty };

// The grid's first day: the Monday fourteen weeks before the Monday of today's week.
QDate selfGridFirstDay(const QDate& today);
// The 15 × 7 cells, column by column (oldest week first, Monday to Sunday).
QList<JournalCell> selfJournalCells(const QDate& today, const QSet<QString>& days);

class StatsScreen : public Page {
  Q_OBJECT
 public:
  explicit StatsScreen(QWidget* parent = nullptr);

 private:
  friend class StatsScreenTestPeer;

  struct State {
    std::optional<qv::UsageStats> stats;  // none until the first good load
    std::optional<QString> error;     // why the first load failed
  };

 private:
  void _build();
  void refresh();
  // The tiles' values and labels as shown, in order.
  QList<QPair<QString, QString>> _tileTexts() const;
  // Whether the self-journal card is part of the page, and its streak text.
  bool _journalShown() const;
  QString _streakText() const;
  BoundTask<> _load();
  BoundTask<> _openSettings();

  State _state;

  QStackedWidget* _body;
  QLabel* _errorLabel;
  ui::ProgressRing* _ring;
  ui::RefreshArea* _refresh;
  QGridLayout* _tiles;
  QList<QPair<QLabel*, QLabel*>> _tileLabels;
  ui::Card* _journal;
  QLabel* _streak;
  SelfJournalGrid* _grid;
};

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openStatsScreen(Navigator* navigator);
