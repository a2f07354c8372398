#include "features/home/one_time_sheets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/recording/recording_screen.h"
#include "features/self/self_widget_sheet.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "platform/platform_name.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/navigator.h"
#include "ui/notice_sheet.h"

namespace m = ui::metrics;

namespace {

constexpr int kSheetPaddingNarrow = 12;  // a sheet of option rows that pad themselves

constexpr int kOrphanMessageMs = 8000;

// Sets a one-time flag and stores it; false when it was set already.
bool takeOnce(const prefs::FlagKey& flag) {
  if (flag.get()) return false;
  flag.set(true);
  Prefs::sync();
  return true;
}

ui::Card* languageRow(const AppLocalizations& t, const QString& name, bool current) {
  const ui::Scheme& s = ui::Theme::scheme();
  auto* row = new ui::Card(ui::Card::Variant::Filled);
  row->setColor(Qt::transparent);
  row->setClickable(true);
  row->setAccessibleName(name);
  ui::setAccessibleRole(row, QAccessible::RadioButton);  // one of the languages, the current one checked
  ui::setAccessibleChecked(row, current);
  auto* line = new QHBoxLayout;
  line->addWidget(current ? ui::iconLabel(ui::Icon::Check, s.accent(), m::iconSize)
                          : ui::iconLabel(ui::Icon::Translate, s.onSurfaceVariant(), m::iconSize));
  line->addSpacing(m::rowGap);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  // Language names are English words: they start at the row's start side, not at their own.
  const Qt::Alignment start = QStyle::visualAlignment(QGuiApplication::layoutDirection(), Qt::AlignLeft);
  QLabel* title = ui::label(name, ui::TextStyle::BodyLarge);
  title->setAlignment(start | Qt::AlignVCenter);
  texts->addWidget(title);
  if (const std::optional<QString> hint = languageHint(t, name)) {
    QLabel* second = ui::wrapped(*hint, ui::TextStyle::BodySmall);
    second->setAlignment(start | Qt::AlignTop);
    ui::setTextColor(second, ui::ColorRole::OnSurfaceVariant);
    texts->addWidget(second);
  }
  line->addLayout(texts, 1);
  row->contentLayout()->addLayout(line);
  return row;
}

// The page that stands above `screen` in its navigator, or null when the screen is on top.
QWidget* pageAbove(QWidget* screen) {
  const Navigator* navigator = Navigator::of(screen);
  QWidget* top = navigator ? navigator->currentWidget() : nullptr;
  return top && top != screen && !top->isAncestorOf(screen) ? top : nullptr;
}

}  // namespace

LanguageUpdates::LanguageUpdates(Api& api) : _api(&api) { _previousEnded.complete(true); }

void LanguageUpdates::send(QString language) {
  Completer<bool> ended;
  spawn([](Api* api, QString language, Completer<bool> previous, Completer<bool> ended) -> QCoro::Task<> {
    const auto done = qScopeGuard([&ended] { ended.complete(true); });
    co_await previous;
    try {
      AccountUpdate update;
      update.preferredLanguage = language;
      co_await api->account().updateMe(update);
    } catch (const ApiError&) {
      // Asked again, or sent again from settings; nothing to tell the user.
    }
  }(_api, std::move(language), std::exchange(_previousEnded, ended), ended));
}

// The sheet is the last step: nothing runs after it that the anchor's going could reach.
QCoro::Task<> showPrivacyNoteOnce(QWidget* anchor) {
  if (takeOnce(prefs::privacyNoteShown)) co_await showPrivacySheet(anchor);
}

static BoundTask<> askLanguageOnceBound(QWidget* screen, QString current, std::shared_ptr<LanguageUpdates> updates) {
  if (!takeOnce(prefs::askedLanguageOnce)) co_return;
  if (!updates) updates = std::make_shared<LanguageUpdates>(*AppContext::of(screen).api);
  const auto t = l10n(screen);
  auto* content = new QWidget;
  QVBoxLayout* column = ui::sheetColumn(content, kSheetPaddingNarrow, m::none);
  auto* intro = new QVBoxLayout;
  intro->setContentsMargins(m::sides(m::sheetInset, m::none, m::rowGap));
  intro->setSpacing(m::itemGap);
  intro->addWidget(ui::wrapped(t->languageAskTitle(), ui::TextStyle::TitleMedium, m::extraBold));
  intro->addWidget(ui::wrapped(t->languageAskBody(), ui::TextStyle::BodySmall));
  column->addLayout(intro);
  auto* sheet = new ui::ResultSheet<QString>(screen);
  sheet->setAccessibleName(t->languageAskTitle());
  for (const QString& name : languageOptions()) {
    ui::Card* row = languageRow(*t, name, name == current);
    QObject::connect(row, &ui::Card::clicked, sheet, [sheet, name] { sheet->done(name); });
    column->addWidget(row);
  }
  sheet->setContent(content);
  const std::optional<QString> picked = co_await sheet->exec();
  if (!picked) co_return;
  prefs::preferredLanguage.set(*picked);
  Prefs::sync();
  updates->send(*picked);
}

QCoro::Task<> askLanguageOnce(QWidget* screen, QString current, std::shared_ptr<LanguageUpdates> updates) {
  return askLanguageOnceBound(screen, std::move(current), std::move(updates));
}

bool WidgetPromo::showing() { return ui::promoSheetShowing(); }

QCoro::Task<> WidgetPromo::maybeShow(QWidget* anchor, int meetings) {
  // The sheet is the last step, as above.
  if (meetings < 2 || ui::promoSheetShowing() || !takeOnce(prefs::widgetPromoShown)) co_return;
  const auto t = l10n(anchor);
  co_await ui::showPromoSheet(anchor, ui::Icon::Mic, t->widgetPromoTitle(), t->widgetPromoIos(), t->gotIt());
}

QCoro::Task<> WidgetPromo::showSelf(QWidget* anchor) { co_await showSelfWidgetSheet(anchor); }

// Reports a recording that did not stop cleanly and answers it. Not bound to the home screen: the
// journal is taken from the disk here, so the report must reach the service even if home goes.
static QCoro::Task<std::optional<OrphanedRecording>> reportOrphan(std::shared_ptr<RecordingSession> session, Api& api) {
  if (!session->claimOrphanReport()) co_return std::nullopt;
  const auto done = qScopeGuard([session] { session->releaseOrphanReport(); });
  // Taken now, before a new recording writes a journal of its own; kept aside until reported.
  std::optional<OrphanedRecording> orphan = takeOrphanedRecording();
  if (!orphan) co_return std::nullopt;
  // The start's recovery outlasted the splash and still mixes the recording's tracks: it is listed
  // as being saved, and what it left is judged (and reported) once the mix has ended, as the check
  // judges it. Should the program end meanwhile, the next start reports it.
  if (session->recoveries().saving(orphan->path)) {
    co_await session->recoveries().whenSaved(orphan->path);
    // Only a whole recording is kept: a mix that ended early leaves a WAV that is not.
    orphan->recoverable = recordingRecoverable(orphan->path);
  }
  markOrphanReported();
  const QJsonObject context{{QStringLiteral("platform"), platformName()},
                            {QStringLiteral("duration_sec"), qint64(std::llround(orphan->recordedSec()))},
                            {QStringLiteral("segments"), orphan->segments},
                            {QStringLiteral("recoverable"), orphan->recoverable}};
  api.session().reportClientEvent(QStringLiteral("recording_orphaned"),
                                  QStringLiteral("app did not reach a clean stop while recording"), context);
  co_return orphan;
}

// Completes once `bar` has gone (its time ran out, or another message took its place).
static QCoro::Task<> goneOf(QPointer<ui::MessageBar> bar) {
  if (!bar) co_return;
  const Completer<bool> gone;
  QObject::connect(bar, &QObject::destroyed, [gone] { gone.complete(true); });
  co_await gone;
}

static BoundTask<> reportOrphanedRecordingBound(QWidget* screen) {
  const std::shared_ptr<RecordingSession> session = AppContext::of(screen).recording;
  // Every interrupted recording whose report waits, the oldest first; then their notices, each
  // once the one before has gone.
  const auto t = l10n(screen);
  QStringList notices;
  while (const std::optional<OrphanedRecording> orphan = co_await reportOrphan(session, *AppContext::of(screen).api)) {
    // Its tracks are kept for the next start to finish: its row on the list says so, and why.
    if (!orphan->recoverable && session->recoveries().leftUnfinished(orphan->path)) continue;
    notices.append(orphan->recoverable ? t->orphanRecoverable() : t->orphanLost());
  }
  for (qsizetype i = 0; i < notices.size(); ++i) {
    ui::MessageBar* bar = ui::showMessage(screen, notices[i], {}, {}, kOrphanMessageMs);
    if (i + 1 < notices.size()) co_await goneOf(bar);
  }
}

QCoro::Task<> reportOrphanedRecording(QWidget* screen) { return reportOrphanedRecordingBound(screen); }

// ---- the home screen's one-time sheets --------------------------------------------------------

OneTimeSheets::OneTimeSheets(QWidget* screen, std::shared_ptr<HomeSheets> sheets)
    : QObject(screen), _screen(screen), _sheets(sheets ? std::move(sheets) : std::make_shared<HomeSheets>()) {}

BoundTask<> OneTimeSheets::_whenOnTop() {
  // Resumed from the event loop: the page above has gone, and the keyboard is back on home.
  while (pageAbove(_screen)) co_await signalled(Navigator::of(_screen), &QStackedWidget::currentChanged);
}

void OneTimeSheets::loaded(const std::optional<qv::AccountProfile>& account, bool firstRun) {
  const bool askLanguage = account && !account->preferredLanguage;
  if (_promptsRunning || (!askLanguage && !firstRun && !account)) return;
  _promptsRunning = true;
  spawn(_prompts(askLanguage));
}

BoundTask<> OneTimeSheets::_prompts(bool askLanguage) {
  co_await _whenOnTop();
  if (askLanguage) {
    // The default goes to the service at once; the answer to the question follows it, never
    // overtakes it.
    const QString language = preferredLanguage().text();
    auto updates = std::make_shared<LanguageUpdates>(*AppContext::of(_screen).api);
    updates->send(language);
    co_await _sheets->askLanguage(_screen, language, std::move(updates));
  }
  co_await _whenOnTop();
  co_await _sheets->privacyNote(_screen);
  // The sheets never fail: the chain ends here, and a later load may start another.
  _promptsRunning = false;
}

void OneTimeSheets::listed(int meetings) { spawn(_promo(meetings)); }

BoundTask<> OneTimeSheets::_promo(int meetings) {
  co_await _whenOnTop();
  co_await _sheets->widgetPromo(_screen, meetings);
}

void OneTimeSheets::reportOrphan() { spawn(_sheets->reportOrphan(_screen)); }
