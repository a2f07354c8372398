/*
 * Builds a scrolling page with logo, title, sign-in form and a problem card, and keeps the card in
 * step with one small state. setProblem and _retry change that state and then call _refresh, which
 * alone decides what of the card shows. The success callback goes straight to the form, while the
 * retry callback stays here and runs from the card's button. The form is made once and is not
 * touched by a change of problem.
 */
#include "features/auth/sign_in_gate_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/bound_task.h"
#include "features/auth/sign_in_sheet.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kMessageTop = 32;  // the message stands lower on the page

}  // namespace

SignInGateScreen::SignInGateScreen(std::function<void()> onSignedIn, std::function<QCoro::Task<>()> onRetry,
                                   bool offline, QWidget* parent)
    : QWidget(parent), _onRetry(std::move(onRetry)), _state{offline ? Problem::Offline : Problem::None} {
  auto t = l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the fields and buttons are the stops; it scrolls to them
  outer->addWidget(scroll);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(m::sides(m::dialogPadding, kMessageTop, m::dialogPadding));
  column->setSpacing(m::none);
  auto* logo = new QLabel;
  logo->setPixmap(ui::appLogoPixmap(72, 16));
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(m::sectionGap);
  auto* title = ui::label(t->welcomeToQuorvanta(), ui::TextStyle::HeadlineSmall);
  ui::setTextStyle(title, ui::TextStyle::HeadlineSmall, m::bold);
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(m::itemGap);
  auto* subtitle = ui::label(t->signInGateSubtitle(), ui::TextStyle::BodyMedium);
  subtitle->setAlignment(Qt::AlignHCenter);
  subtitle->setWordWrap(true);
  ui::setTextColor(subtitle, ui::ColorRole::OnSurfaceVariant);
  column->addWidget(subtitle);
  column->addSpacing(m::groupGap);

  // The card is built once and shown while the last decision could not reach the service.
  _offlineCard = new ui::Card(ui::Card::Variant::Filled);
  auto* row = new QHBoxLayout;
  _cardIcon = new QLabel;
  row->addWidget(_cardIcon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  _cardTitle = ui::label(QString(), ui::TextStyle::TitleSmall);
  _cardTitle->setWordWrap(true);
  _cardText = ui::label(t->signInNeedsInternet(), ui::TextStyle::BodySmall);
  _cardText->setWordWrap(true);
  texts->addWidget(_cardTitle);
  texts->addWidget(_cardText);
  row->addLayout(texts, 1);
  _retryButton = new ui::Button(t->retryAction(), ui::Button::Variant::Text);
  _retryButton->setAccent(true);
  connect(_retryButton, &ui::Button::clicked, this, [this] { spawn(_retry()); });
  _retryRing = new ui::ProgressRing;
  _retryRing->setFixedSize(m::busyRingSize, m::busyRingSize);
  row->addWidget(_retryButton, 0, Qt::AlignVCenter);
  row->addWidget(_retryRing, 0, Qt::AlignVCenter);
  _offlineCard->contentLayout()->addLayout(row);
  column->addWidget(_offlineCard);
  // A widget rather than layout spacing, so that _refresh can hide the gap together with the card.
  _cardGap = new QWidget;
  _cardGap->setFixedHeight(16);
  column->addWidget(_cardGap);

  _form = new SignInMethods(std::move(onSignedIn));
  column->addWidget(_form);
  column->addStretch();
  scroll->setWidget(body);
  // Last, since it writes to the card widgets made above; it also hides the card when the gate
  // starts without a problem.
  _refresh();
}

void SignInGateScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A focus already inside the gate is left alone, so showing the gate again does not pull the
  // user out of a field.
  QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus)) return;
  // The focus chain is a ring through the whole window, so the walk ends when it comes back to
  // this widget and skips widgets outside it. isVisibleTo passes over controls hidden within the
  // gate, such as Retry while there is no card.
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
    if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
}

void SignInGateScreen::setProblem(Problem problem) {
  // busy is left as it is, so a problem set while a retry is still waiting keeps the ring showing.
  _state.problem = problem;
  _refresh();
}

void SignInGateScreen::_refresh() {
  auto t = l10n(this);
  const bool card = _state.problem != Problem::None;
  _offlineCard->setVisible(card);
  _cardGap->setVisible(card);
  const bool store = _state.problem == Problem::SecretStore;
  // A failing credential store is not a missing connection: its own text, and no advice to connect.
  _cardTitle->setText(store ? t->couldNotSetUpAccount() : t->noConnectionTitle());
  _cardText->setVisible(!store);
  _cardIcon->setPixmap(
      ui::icon(store ? ui::Icon::Warning : ui::Icon::CloudOff, ui::Theme::scheme()[ui::ColorRole::OnSurfaceVariant])
          .pixmap(24, 24));
  _retryButton->setVisible(!_state.busy);
  _retryRing->setVisible(_state.busy);
}

BoundTask<> SignInGateScreen::_retry() {
  _state.busy = true;
  _refresh();
  // attempt holds a std::exception back as a value, so the busy state is cleared on failure too;
  // otherwise the ring would stay and the button would not come back.
  const auto retried = co_await attempt<std::exception>(_onRetry());
  _state.busy = false;
  _refresh();
  if (!retried) std::rethrow_exception(retried.exception());  // the retry's failure goes on as thrown
}
