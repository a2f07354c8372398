/*
 * Shows progress, an error or the team cards as three pages of one stack, with refresh() choosing
 * the page from the state. Each finished load writes the state and calls refresh(), which rebuilds
 * the cards from scratch. Creating and joining prompt for a text, call the service, reload the
 * list and then open the team; when a team's page closes, the list is loaded again.
 */
#include "features/teams/teams_screen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/teams/team_detail_screen.h"
#include "features/teams/team_widgets.h"
#include "features/teams/teams_model.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kFabClearance = 96;  // below the list's last card, kept free for the floating button

constexpr char kTeamId[] = "teamId";  // a card's team

}  // namespace

TeamsScreen::TeamsScreen(QWidget* parent) : Page(parent) {
  _openTeam = [](Navigator* navigator, QString id) { return openTeamDetailScreen(navigator, id); };
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, texts->menuTeams(), backButtonTooltip(*texts), m::formColumn);
  _bar = frame.bar;
  _body = frame.body;
  setFirstFocus(_bar->leading());  // named, and there before the teams load
  connect(_bar->addAction(ui::Icon::Groups, texts->joinWithCode()), &QAbstractButton::clicked, this,
          [this] { spawn(_join()); });
  // Adapts _load to a plain QCoro task, shared by the error page and the card list.
  auto reload = [this]() -> QCoro::Task<> { co_await _load(); };

  // The order of the addWidget calls on the stack matters: refresh() picks the ring as 0, the
  // error as 1 and the cards as 2.
  auto* ringPage = new QWidget;
  (new QVBoxLayout(ringPage))->addWidget(new ui::ProgressRing, 0, Qt::AlignCenter);
  _body->addWidget(ringPage);

  auto* errorPage = new QWidget;
  auto* errorColumn = new QVBoxLayout(errorPage);
  _error = ui::label(QString(), ui::TextStyle::BodyLarge);
  _error->setWordWrap(true);
  _error->setAlignment(Qt::AlignCenter);
  errorColumn->addStretch();
  errorColumn->addWidget(_error);
  errorColumn->addStretch();
  _body->addWidget(ui::scrolledRefreshArea(errorPage, reload));

  _cards = new QWidget;
  _cardColumn = new QVBoxLayout(_cards);
  _cardColumn->setContentsMargins(m::sides(m::pagePadding, m::pageTop, kFabClearance));
  _cardColumn->setSpacing(m::itemGap);
  _body->addWidget(ui::scrolledRefreshArea(_cards, reload));

  _fab = new ui::Button(texts->newTeamTitle(), ui::Button::Variant::Fab);
  _fab->setIcon(ui::Icon::Add);
  _fab->setAccent(true);
  connect(_fab, &QAbstractButton::clicked, this, [this] { spawn(_create()); });
  ui::addFabRow(frame.outer, _fab);

  // Comes after the widgets are built, because refresh() uses them. With no teams and no error
  // yet, it shows the ring while the first load runs.
  refresh();
  spawn(_load());
}

void TeamsScreen::refresh() {
  // The teams decide here, not the error: once a list has loaded, a failed reload leaves its cards
  // on show.
  if (!_state.teams) {
    _body->setCurrentIndex(_state.loadError ? 1 : 0);
    ui::RefreshArea::containing(_error)->offerRetry(_state.loadError ? l10n(this)->retryAction() : QString(), _error);
    _error->setText(_state.loadError.value_or(QString()));
    return;
  }
  _body->setCurrentIndex(2);
  // A rebuild keeps the keyboard on the team it was on.
  QString focusedTeam;
  // Climbs from the focused widget to the direct child of _cards, the level that carries the team
  // id. This has to happen before the cards are deleted; focus elsewhere leaves the text empty.
  for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
    if (w->parentWidget() == _cards) focusedTeam = w->property(kTeamId).toString();
  // takeAt hands over the layout item but doesn't delete its widget, so both are deleted here.
  // Spacings and stretches have no widget, and deleting null does nothing.
  while (QLayoutItem* item = _cardColumn->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto texts = l10n(this);
  if (_state.teams->isEmpty()) {
    _cardColumn->addSpacing(m::emptyGap);
    _cardColumn->addWidget(tintedBadge(ui::Icon::Groups, 96), 0, Qt::AlignHCenter);
    auto* title = ui::label(texts->teamsEmptyTitle(), ui::TextStyle::TitleLarge);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    _cardColumn->addWidget(title);
    auto* body = ui::label(texts->teamsEmptyBody(), ui::TextStyle::BodyMedium);
    ui::setTextColor(body, ui::ColorRole::Outline);
    body->setAlignment(Qt::AlignCenter);
    body->setWordWrap(true);
    _cardColumn->addWidget(body);
  }
  for (const qv::Team& team : *_state.teams) {
    auto* card = new ui::Card(ui::Card::Variant::Outlined);
    card->setClickable(true);
    card->setFocusPolicy(Qt::StrongFocus);
    const QString name = team.name.value_or(texts->teamFallback());
    const QString subtitle = teamCardSubtitle(*texts, team);
    card->setAccessibleName(name);
    card->setAccessibleDescription(subtitle);
    auto* row = new QHBoxLayout;
    row->setSpacing(m::leadingGap);
    row->addWidget(tintedBadge(ui::Icon::Groups, 40));
    auto* lines = new QVBoxLayout;
    auto* title = ui::label(name, ui::TextStyle::TitleMedium);
    lines->addWidget(title);
    auto* sub = ui::label(subtitle, ui::TextStyle::BodyMedium);
    ui::setTextColor(sub, ui::ColorRole::OnSurfaceVariant);
    lines->addWidget(sub);
    row->addLayout(lines, 1);
    auto* chevron = new QLabel;
    // The chevron is mirrored in a right-to-left layout, so that it points along the reading
    // direction.
    chevron->setPixmap(
        ui::icon(ui::Icon::ChevronRight, ui::Theme::scheme().onSurfaceVariant())
            .pixmap(24, 24)
            .transformed(layoutDirection() == Qt::RightToLeft ? QTransform().scale(-1, 1) : QTransform()));
    row->addWidget(chevron);
    card->contentLayout()->addLayout(row);
    // A copy for the click handler, which outlives this loop; `team` refers into a list that the
    // next good load replaces.
    const QString id = team.id;
    card->setProperty(kTeamId, id);
    connect(card, &ui::Card::clicked, this, [this, id] { spawn(_open(id)); });
    _cardColumn->addWidget(card);
  }
  _cardColumn->addStretch();
  // Needs the new cards in place, since _focusTeam searches the children of _cards.
  if (!focusedTeam.isEmpty()) _focusTeam(focusedTeam);
}

void TeamsScreen::_focusTeam(const QString& teamId) {
  for (auto* card : _cards->findChildren<ui::Card*>(QString(), Qt::FindDirectChildrenOnly))
    if (card->property(kTeamId).toString() == teamId) card->setFocus(Qt::OtherFocusReason);
}

// The state changes only when the answer is in, so a retry after a failed first load keeps the
// error page up until then, and the error goes only with a good load.
BoundTask<> TeamsScreen::_load() {
  auto loaded = co_await attempt(AppContext::of(this).api->teams().listTeams());
  if (loaded) {
    _state.teams = std::move(*loaded);
    _state.loadError.reset();
  } else {
    _state.loadError = l10n(this)->teamsCouldNotLoadPull();
  }
  refresh();
}

// The id is taken by value because it is used again after the team's page has closed, when a
// caller's string could be gone.
BoundTask<> TeamsScreen::_open(QString teamId) {
  co_await _openTeam(Navigator::of(this), teamId);
  _focusTeam(teamId);  // the keyboard comes back to the team's card
  // The focus is set before this reload, so refresh() finds it on the old card and carries it over
  // to the rebuilt one.
  co_await _load();
}

BoundTask<> TeamsScreen::_create() {
  const auto texts = l10n(this);
  const auto name = co_await _promptText(texts->createAction(), texts->newTeamHint(), texts->newTeamTitle());
  if (!name || name->isEmpty()) co_return;
  std::optional<QString> id;
  // An ApiError is turned into an empty id and then the message; another kind of exception leaves
  // the coroutine. _join instead catches every std::exception and words the message from it.
  try {
    id = (co_await AppContext::of(this).api->teams().createTeam(*name)).id;
    // Lists the new team before its page opens, so that _open can find the card to focus when the
    // page closes.
    co_await _load();
  } catch (const ApiError&) { id.reset(); }
  if (!id) {
    ui::showMessage(this, texts->couldNotCreateTeam());
    co_return;
  }
  co_await _open(*id);
}

BoundTask<> TeamsScreen::_join() {
  const auto texts = l10n(this);
  const auto code = co_await _promptText(texts->joinAction(), texts->joinTeamHint(), texts->joinTeamTitle(), true);
  if (!code || code->isEmpty()) co_return;
  std::optional<QString> id;
  QString failure;
  try {
    id = (co_await AppContext::of(this).api->teams().joinTeam(*code)).id;
    co_await _load();
  } catch (const std::exception& e) { failure = errorText(e); }
  // An empty text means success, with the id set by then. This counts on errorText giving some
  // text for every exception.
  if (!failure.isEmpty()) {
    ui::showMessage(this, failure);
    co_return;
  }
  co_await _open(*id);
}

// The texts are taken by value, as the coroutine stays suspended while the dialog is open.
BoundTask<std::optional<QString>> TeamsScreen::_promptText(QString action, QString hint, QString title, bool caps) {
  const auto texts = l10n(this);
  auto* dialog = new ui::ResultDialog<QString>(this);
  dialog->setTitle(title);
  auto* field = new ui::TextField;
  field->setPlaceholder(hint);
  field->setAccessibleName(title);
  field->lineEdit()->setAccessibleName(title);  // the edit is what the reader reaches
  field->lineEdit()->setAccessibleDescription(hint);
  field->lineEdit()->setPlaceholderText(hint);
  // Only a hint to input methods such as on-screen keyboards: the text is returned trimmed but not
  // upper-cased.
  field->lineEdit()->setInputMethodHints(caps ? Qt::ImhUppercaseOnly : Qt::ImhNone);
  dialog->setContent(field);
  dialog->addCancelButton(texts->cancel());
  // The field goes with the dialog: its text is read when the dialog closes, never later.
  ui::Button* submit = dialog->appendButton(action, ui::Button::Variant::Filled);
  connect(submit, &ui::Button::clicked, dialog, [dialog, field] { dialog->done(field->text().trimmed()); });
  // Enter clicks the button instead of closing the dialog itself, so both ways run the one handler
  // that trims the text and gives the result.
  connect(field, &ui::TextField::submitted, submit, &QAbstractButton::click);  // Enter in the field
  dialog->setInitialFocus(field->lineEdit());
  co_return co_await dialog->exec();
}

QCoro::Task<> openTeamsScreen(Navigator* navigator) { co_await navigator->push(new TeamsScreen); }
