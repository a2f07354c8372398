/*
 * Shows a splash while the session starts and the account loads, then a sign-in page or a home
 * page with just an app bar. RootGate decides which: _decide and the sign-in and sign-out handlers
 * all end in _apply, which updates the state, rebuilds the page and switches the collecting of
 * deep links. The newest gate registers itself in a global pointer, through which the static
 * signedOut finds it. The coroutines hold a QPointer to their widget and check it after waiting,
 * since the widget may be destroyed meanwhile. The sign-in page's Retry runs _decide again through
 * a callback.
 */
#include "auth_gate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api.h"
#include "async.h"
#include "auth_sheet.h"
#include "l10n/l10n.h"
#include "platform/deep_links.h"
#include "prefs.h"
#include "ui/kit.h"

namespace {

const QString kSignedInBefore = QStringLiteral("signed_in_before");
// Not owned: the constructor sets it and the destructor clears it, so it is null when no gate
// exists.
RootGate* g_activeRootGate = nullptr;

QWidget* splash() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addStretch();
  auto* logo = new QLabel;
  logo->setPixmap(appLogoPixmap(72, 16));
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  auto* ring = new ui::ProgressRing;
  ring->setFixedSize(22, 22);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  column->addStretch();
  return page;
}

}  // namespace

bool needsGate(bool signedInBefore, const std::optional<QJsonObject>& account, bool reachable) {
  if (!reachable || !account) return !signedInBefore;
  const QJsonValue email = account->value(QStringLiteral("email"));
  // A missing key reads as undefined and an explicit null as null; both mean that the account has
  // no address and the gate shows.
  return email.isNull() || email.isUndefined();
}

RootGate* activeRootGate() { return g_activeRootGate; }

RootGate::RootGate(QWidget* parent) : QWidget(parent), _stack(new QStackedWidget(this)), _splash(splash()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_stack);
  _stack->addWidget(_splash);
  g_activeRootGate = this;
  // Last, because a task may run up to its first wait at once, and the decision needs the splash
  // already in the stack.
  spawn(_decide());
}

RootGate::~RootGate() {
  // If a second gate was made before this one is destroyed, the pointer already names the second
  // and must stay.
  if (g_activeRootGate == this) g_activeRootGate = nullptr;
  QObject::disconnect(_linkSubscription);
}

// Gives none when no gate exists; otherwise the caller receives the task of the gate's own
// sign-out.
std::optional<QCoro::Task<>> RootGate::signedOut() {
  if (!g_activeRootGate) return std::nullopt;
  return g_activeRootGate->_onSignedOut();
}

QWidget* RootGate::currentPage() const { return _stack->currentWidget(); }

QCoro::Task<> RootGate::_decide() {
  QPointer self = this;
  const bool signedInBefore = Prefs::getBool(kSignedInBefore, false);
  std::optional<QJsonObject> account;
  bool reachable = true;
  try {
    co_await Api::instance().init();
    account = co_await Api::instance().getMe();
  } catch (...) {
    reachable = false;
    account.reset();
  }
  // Stored before the check that the gate still exists, so a sign-in is remembered even if the
  // window closed during the request. Up to that check only locals are used.
  if (account && !account->value(QStringLiteral("email")).isNull() &&
      !account->value(QStringLiteral("email")).isUndefined() && !signedInBefore) {
    Prefs::setBool(kSignedInBefore, true);
    Prefs::sync();
  }
  if (!mounted(self)) co_return;
  _apply(needsGate(signedInBefore, account, reachable), !reachable);
}

void RootGate::_apply(bool gate, bool offline) {
  // The collected links move over before _build, which hands them to the home page it makes. A
  // start that goes straight home passes an empty list.
  if (!gate) {
    _pendingLinks = _bufferedLinks;
    _bufferedLinks.clear();
  }
  _gate = gate;
  _offline = offline;
  _build();
  _syncLinkCapture();
}

void RootGate::_syncLinkCapture() {
  // An empty _gate compares unequal to true, so undecided counts as not showing the gate. Testing
  // the connection as well makes repeated calls harmless.
  if (_gate == true && !_linkSubscription) {
    _linkSubscription = connect(DeepLinks::instance(), &DeepLinks::linkReceived, this,
                                [this](const QString& link) { _bufferedLinks.append(link); });
  } else if (_gate != true && _linkSubscription) {
    disconnect(_linkSubscription);
    _linkSubscription = {};
  }
}

QCoro::Task<> RootGate::_onSignedIn() {
  QPointer self = this;
  // Back to undecided, which brings up the splash during the request. _syncLinkCapture is not
  // called, so links that arrive meanwhile are still collected.
  _gate.reset();
  _build();
  // Written before the request, so that its failure or an early exit does not lose the sign-in.
  Prefs::setBool(kSignedInBefore, true);
  Prefs::sync();
  try {
    co_await Api::instance().getMe();
  } catch (...) {
    // The home screen opens regardless.
  }
  if (!mounted(self)) co_return;
  // The account's content is not examined: after a sign-in the home page opens whatever the
  // request gave.
  _apply(false, false);
}

QCoro::Task<> RootGate::_onSignedOut() {
  QPointer self = this;
  Prefs::remove(kSignedInBefore);
  Prefs::sync();
  if (!mounted(self)) co_return;
  _apply(true, false);
}

void RootGate::_build() {
  QWidget* next = nullptr;
  if (!_gate.has_value()) {
    next = _splash;
  } else if (*_gate) {
    // Every decision for the gate makes a new page, since the offline card is built only in its
    // constructor. After a failed Retry the page that asked is therefore replaced as well.
    next = new SignInGateScreen([this] { spawn(_onSignedIn()); }, [this] { return _decide(); }, _offline);
  } else {
    next = new HomeScreen(_pendingLinks);
  }
  if (next != _splash) _stack->addWidget(next);
  _stack->setCurrentWidget(next);
  // The old page may be the one whose callback led here, so its deletion waits for the event loop.
  // The splash never becomes _page and so survives for the next use.
  if (_page && _page != next) _page->deleteLater();
  _page = next == _splash ? nullptr : next;
}

SignInGateScreen::SignInGateScreen(std::function<void()> onSignedIn, std::function<QCoro::Task<>()> onRetry,
                                   bool offline, QWidget* parent)
    : QWidget(parent), _onRetry(std::move(onRetry)), _offline(offline) {
  auto t = l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
  // Lets the body follow the width of the view, so that the wrapped texts break to fit instead of
  // scrolling sideways.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);

  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 32, 24, 24);
  column->setSpacing(0);
  auto* logo = new QLabel;
  logo->setPixmap(appLogoPixmap(72, 16));
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(20);
  auto* title = ui::label(t->welcomeToQuorvanta(), ui::TextStyle::HeadlineSmall);
  ui::setTextStyle(title, ui::TextStyle::HeadlineSmall, 700);
  title->setAlignment(Qt::AlignHCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  column->addSpacing(8);
  auto* subtitle = ui::label(t->signInGateSubtitle(), ui::TextStyle::BodyMedium);
  subtitle->setAlignment(Qt::AlignHCenter);
  subtitle->setWordWrap(true);
  ui::setTextColor(subtitle, ui::ColorRole::OnSurfaceVariant);
  column->addWidget(subtitle);
  column->addSpacing(24);

  if (_offline) {
    _offlineCard = new ui::Card(ui::Card::Variant::Filled);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(ui::icon(ui::Icon::CloudOff, ui::Theme::scheme()[ui::ColorRole::OnSurfaceVariant]).pixmap(24, 24));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* cardTitle = ui::label(t->noConnectionTitle(), ui::TextStyle::TitleSmall);
    auto* cardText = ui::label(t->signInNeedsInternet(), ui::TextStyle::BodySmall);
    cardText->setWordWrap(true);
    texts->addWidget(cardTitle);
    texts->addWidget(cardText);
    // The stretch gives the texts the spare width and pushes the button or the ring to the far
    // edge.
    row->addLayout(texts, 1);
    _retryButton = new ui::Button(t->retryAction(), ui::Button::Variant::Text);
    connect(_retryButton, &ui::Button::clicked, this, [this] { spawn(_retry()); });
    _retryRing = new ui::ProgressRing;
    _retryRing->setFixedSize(22, 22);
    row->addWidget(_retryButton, 0, Qt::AlignVCenter);
    row->addWidget(_retryRing, 0, Qt::AlignVCenter);
    _offlineCard->contentLayout()->addLayout(row);
    column->addWidget(_offlineCard);
    column->addSpacing(16);
  }

  _form = new SignInMethods(std::move(onSignedIn));
  column->addWidget(_form);
  column->addStretch();
  scroll->setWidget(body);
  _refresh();
}

void SignInGateScreen::_refresh() {
  // Both widgets are made only for the offline card, hence the tests. They share one place in the
  // row: while _busy is set the ring replaces the button.
  if (_retryButton) _retryButton->setVisible(!_busy);
  if (_retryRing) _retryRing->setVisible(_busy);
}

QCoro::Task<> SignInGateScreen::_retry() {
  QPointer self = this;
  _busy = true;
  _refresh();
  // The failure is kept until the button is back, then thrown on to whoever runs the task. It is a
  // local, so it can still be thrown when the page is gone.
  std::exception_ptr failure;
  try {
    co_await _onRetry();
  } catch (...) {
    failure = std::current_exception();
  }
  if (mounted(self)) {
    _busy = false;
    _refresh();
  }
  if (failure) std::rethrow_exception(failure);
}

HomeScreen::HomeScreen(QStringList pendingLinks, QWidget* parent)
    : QWidget(parent), _pendingLinks(std::move(pendingLinks)) {
  // Until the home screen proper exists: the app bar alone.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ui::AppBar(QStringLiteral("Quorvanta")));
  // Takes the remaining height, which keeps the bar at the top.
  column->addStretch();
}
