/*
 * Shows usage figures as tiles and, below them, a grid of marked days. _load fetches the figures
 * into _state, and refresh copies them into widgets that _build has made once, so loading again
 * changes texts and cells but builds nothing. The grid is worked out apart from its painting: free
 * functions turn a date and a set of day strings into cells, and the widget draws them by
 * position.
 */
#include "features/insights/stats_screen.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/routes.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

constexpr int kWeeks = 15;
constexpr int kDays = 7;
// A cell and its margins take 13 + 2 * 1.5 = 16, which makes the full grid 15 * 16 = 240 wide and
// 7 * 16 = 112 high.
constexpr double kCell = 13;
constexpr double kCellMargin = 1.5;
constexpr double kCellRadius = 3.5;

// Months and days are padded to two digits, so the fifth of March ends in 03-05. The result is
// compared as text with the days from the service, so both have to be written the same way.
QString dateKey(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year())
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// The Monday 14 weeks before this week's Monday. Qt counts Monday as 1 and 98 is 14 * 7, so a
// Wednesday (3) goes back 2 + 98 = 100 days. This puts the current week in the last of the fifteen
// columns.
QDate selfGridFirstDay(const QDate& today) { return today.addDays(-(today.dayOfWeek() - 1 + 98)); }

// Gives 105 cells, week after week from Monday to Sunday; the painting relies on this order. On a
// Wednesday, today is cell 14 * 7 + 2 = 100, and cells 101 to 104 are Future. That test comes
// first, so a marked day after today still counts as Future.
QList<JournalCell> selfJournalCells(const QDate& today, const QSet<QString>& days) {
  const QDate first = selfGridFirstDay(today);
  QList<JournalCell> cells;
  for (int c = 0; c < kWeeks; ++c)
    for (int d = 0; d < kDays; ++d) {
      const QDate date = first.addDays(7 * c + d);
      cells.append(date > today                   ? JournalCell::Future
                   : days.contains(dateKey(date)) ? JournalCell::Marked
                                                  : JournalCell::Empty);
    }
  return cells;
}

// The fifteen-week grid, scaled down to fit its width (never up).
class SelfJournalGrid : public QWidget {
 public:
  // The cells do not change the size, so a repaint is enough.
  void setCells(QList<JournalCell> cells) {
    _cells = std::move(cells);
    update();
  }
  QSize sizeHint() const override { return {int(kWeeks * (kCell + 2 * kCellMargin)), naturalHeight()}; }
  bool hasHeightForWidth() const override { return true; }
  // Lets the layout keep the proportions: at a width of 120 the scale is 0.5 and the height 56,
  // while from 240 on it stays 112.
  int heightForWidth(int width) const override { return int(naturalHeight() * scaleFor(width)); }
  // Well below the natural size, so that a narrow column can press the grid together.
  QSize minimumSizeHint() const override { return {60, 20}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = scaleFor(width());
    const double step = kCell + 2 * kCellMargin;
    const double gridWidth = kWeeks * step * scale;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // In a right-to-left layout the grid moves to the right edge as one block when there is width
    // to spare.
    const double left = rtl ? width() - gridWidth : 0;
    const ui::Scheme& s = ui::Theme::scheme();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < _cells.size(); ++i) {
      // Days to come are left blank but keep their place in the list, since the position of a cell
      // follows from its index.
      if (_cells[i] == JournalCell::Future) continue;
      const int c = i / kDays, d = i % kDays;
      // The oldest week stands at the left in every direction, like a calendar's weeks.
      const QRectF cell(left + (c * step + kCellMargin) * scale, (d * step + kCellMargin) * scale, kCell * scale,
                        kCell * scale);
      p.setBrush(_cells[i] == JournalCell::Marked ? s.accent() : ui::withAlpha(s.outlineVariant(), 0.35));
      p.drawRoundedRect(cell, kCellRadius * scale, kCellRadius * scale);
    }
  }

 private:
  static int naturalHeight() { return int(kDays * (kCell + 2 * kCellMargin)); }
  static double scaleFor(int width) { return std::min(1.0, width / (kWeeks * (kCell + 2 * kCellMargin))); }
  QList<JournalCell> _cells;
};

// refresh() runs once before the load, so that the ring stands there meanwhile.
StatsScreen::StatsScreen(QWidget* parent) : Page(parent) {
  _build();
  refresh();
  spawn(_load());
}

void StatsScreen::_build() {
  auto t = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, t->menuStats(), backButtonTooltip(*t), m::formColumn);
  connect(frame.bar->addAction(ui::Icon::Settings, t->menuSettings()), &QAbstractButton::clicked, this,
          [this] { spawn(_openSettings()); });
  // Gets the message and the ring as page 0 and the figures as page 1, the numbers refresh() uses.
  _body = frame.body;
  setFirstFocus(frame.bar->leading());  // named, and there before the figures load

  auto* centre = new QWidget;
  auto* centreColumn = new QVBoxLayout(centre);
  _errorLabel = ui::label(QString(), ui::TextStyle::BodyLarge);
  _errorLabel->setAlignment(Qt::AlignCenter);
  _errorLabel->setWordWrap(true);
  _ring = new ui::ProgressRing;
  _ring->setDiameter(32);
  centreColumn->addStretch();
  centreColumn->addWidget(_errorLabel);
  centreColumn->addWidget(_ring, 0, Qt::AlignHCenter);
  centreColumn->addStretch();
  _body->addWidget(centre);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::sides(m::pagePadding, m::pageTop, m::pageEndShort));
  column->setSpacing(m::none);
  _tiles = new QGridLayout;
  _tiles->setSpacing(m::rowGap);
  const QColor tileColor = ui::withAlpha(ui::Theme::scheme().surfaceContainerHighest(), 0.5);
  // One tile for each pair of _tileTexts(), in its order; refresh() indexes _tileLabels by it, so
  // the two counts have to change together. Two stand in a row, and the last (6) lands alone in
  // row 3, column 0.
  for (int i = 0; i < 7; ++i) {
    auto* tile = new ui::Card(ui::Card::Variant::Filled);
    tile->setRadius(16);
    tile->setColor(tileColor);
    tile->contentLayout()->setContentsMargins(m::uniform(m::cardPaddingTall));
    tile->contentLayout()->setSpacing(m::lineGap);
    auto* value = ui::label(QString(), ui::TextStyle::HeadlineSmall);
    ui::setTextStyle(value, ui::TextStyle::HeadlineSmall, m::extraBold);
    ui::setTextColor(value, ui::ColorRole::Accent);
    auto* label = ui::label(QString(), ui::TextStyle::BodySmall);
    label->setWordWrap(true);
    ui::setTextColor(label, ui::ColorRole::OnSurfaceVariant);
    tile->contentLayout()->addStretch();
    tile->contentLayout()->addWidget(value);
    tile->contentLayout()->addWidget(label);
    tile->contentLayout()->addStretch();
    tile->setFocusPolicy(Qt::TabFocus);
    ui::setAccessibleRole(tile, QAccessible::StaticText);  // a figure read with its label, not a group
    _tileLabels.append(qMakePair(value, label));
    _tiles->addWidget(tile, i / 2, i % 2);
  }
  column->addLayout(_tiles);
  column->addSpacing(m::sectionGap);

  _journal = new ui::Card(ui::Card::Variant::Filled);
  _journal->setColor(ui::withAlpha(ui::Theme::scheme().surfaceContainerHighest(), 0.4));
  _journal->contentLayout()->setContentsMargins(m::uniform(m::cardPadding));
  _journal->contentLayout()->setSpacing(m::rowGap);
  auto* header = new QHBoxLayout;
  header->setSpacing(m::itemGap);
  auto* icon = new QLabel;
  icon->setPixmap(ui::icon(ui::Icon::SelfImprovement, ui::Theme::scheme().accent(), 20).pixmap(20, 20));
  header->addWidget(icon);
  auto* title = ui::label(t->selfJournalTitle(), ui::TextStyle::TitleSmall);
  ui::setTextStyle(title, ui::TextStyle::TitleSmall, m::bold);
  header->addWidget(title, 1);
  _streak = ui::label(QString(), ui::TextStyle::LabelLarge);
  ui::setTextStyle(_streak, ui::TextStyle::LabelLarge, m::semiBold);
  header->addWidget(_streak);
  _journal->contentLayout()->addLayout(header);
  _grid = new SelfJournalGrid;
  _grid->setAccessibleName(t->selfJournalTitle());
  _journal->contentLayout()->addWidget(_grid);
  auto* caption = ui::label(t->selfJournalCaption(), ui::TextStyle::BodySmall);
  caption->setWordWrap(true);
  ui::setTextColor(caption, ui::ColorRole::OnSurfaceVariant);
  _journal->contentLayout()->addWidget(caption);
  column->addWidget(_journal);
  column->addStretch();

  // A refresh asked for here goes through the same _load() and ends with it.
  _refresh = ui::scrolledRefreshArea(content, [this]() -> QCoro::Task<> { co_await _load(); });
  _body->addWidget(_refresh);
}

void StatsScreen::refresh() {
  auto t = l10n(this);
  // Without figures the screen shows the error, or the ring when there is none. Once figures have
  // arrived this branch is not taken again, as nothing clears them, and a failed reload leaves the
  // old ones standing.
  if (!_state.stats) {
    _body->setCurrentIndex(0);
    _errorLabel->setText(_state.error.value_or(QString()));
    _errorLabel->setVisible(_state.error.has_value());
    _ring->setVisible(!_state.error);
    return;
  }
  _body->setCurrentIndex(1);
  const QList<QPair<QString, QString>> texts = _tileTexts();
  for (int i = 0; i < texts.size(); ++i) {
    _tileLabels[i].first->setText(texts[i].first);
    _tileLabels[i].second->setText(texts[i].second);
    // The label comes first in the spoken name, as in "Meetings: 12".
    _tileLabels[i].first->parentWidget()->setAccessibleName(texts[i].second + QStringLiteral(": ") + texts[i].first);
  }

  QSet<QString> days;
  for (const QString& day : _state.stats->selfDays) days.insert(day);
  _journal->setVisible(!days.isEmpty());
  // With no days the journal is hidden, so its streak and cells need no update.
  if (days.isEmpty()) return;
  const int weeks = _state.stats->selfStreakWeeks;
  _streak->setText(_streakText());
  ui::setTextColor(_streak, weeks < 1 ? ui::ColorRole::OnSurfaceVariant : ui::ColorRole::Accent);
  _grid->setCells(selfJournalCells(QDate::currentDate(), days));
}

QList<QPair<QString, QString>> StatsScreen::_tileTexts() const {
  if (!_state.stats) return {};
  auto t = l10n(this);
  const qv::UsageStats& s = *_state.stats;
  // The dash stays when there is no first meeting or its time cannot be read.
  QString first = QStringLiteral("—");
  if (s.firstMeeting) {
    const QDateTime at = QDateTime::fromString(*s.firstMeeting, Qt::ISODateWithMs);
    if (at.isValid()) first = formatDatePattern(QStringLiteral("d MMM"), at.toLocalTime(), t->localeName);
  }
  return {{s.meetings, t->statMeetings()},
          {s.totalMinutes, t->statMinutesRecorded()},
          {s.daysActive, t->statDaysActive()},
          {s.minutesThisMonth, t->statMinutesThisMonth()},
          {s.avgMinutes, t->statAvgMeeting()},
          {first, t->statFirstMeeting()},
          {t->statWeeksShort(s.streakWeeks), t->statRecordingStreak()}};
}

// isHidden() tells whether the card itself was hidden; isVisible() would also be false while the
// screen is not on show.
bool StatsScreen::_journalShown() const { return _state.stats && !_journal->isHidden(); }

QString StatsScreen::_streakText() const {
  if (!_state.stats) return {};
  auto t = l10n(this);
  // Below one week the invitation replaces the count; refresh() picks the muted colour by the same
  // limit.
  const int weeks = _state.stats->selfStreakWeeks;
  return weeks < 1 ? t->startAStreak() : t->weeksInARow(weeks);
}

BoundTask<> StatsScreen::_load() {
  // An answer that tests false is taken as a failure: it sets the error text and leaves
  // _state.stats alone.
  if (auto answer = co_await attempt(AppContext::of(this).api->search().getStats()))
    _state.stats = std::move(*answer);
  else
    _state.error = l10n(this)->couldNotLoadStats();
  refresh();
}

BoundTask<> StatsScreen::_openSettings() {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  // The figures are loaded again once this has completed, so a change that bears on them shows on
  // return.
  co_await Routes::of(this).openSettings(navigator);
  co_await _load();
}

QCoro::Task<> openStatsScreen(Navigator* navigator) { co_await navigator->push(new StatsScreen); }
