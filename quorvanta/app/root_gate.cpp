/*
 * Chooses what fills the window: a splash until the remembered sign-in and the account are known,
 * then the sign-in gate or the home screen. The constructor starts _decide, which loads both,
 * waits for any held work and passes the verdict to _apply; signing in and signing out end in
 * _apply too, with a fixed verdict. _apply stores the state, lets _build swap the page in the
 * stack, then lets _syncLinkCapture start or stop collecting deep links. An empty _gate stands for
 * the splash, which is made once and reused.
 */
#include "app/root_gate.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/auth/sign_in_gate_screen.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_screen.h"
#include "l10n/l10n.h"
#include "platform/credential_store.h"
#include "platform/deep_links.h"
#include "store/pref_keys.h"
#include "ui/kit.h"

namespace {

QWidget* splash(QLabel* caption) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addStretch();
  auto* logo = new QLabel;
  logo->setPixmap(ui::appLogoPixmap(72, 16));
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(24);
  auto* ring = new ui::ProgressRing;
  ring->setFixedSize(22, 22);
  column->addWidget(ring, 0, Qt::AlignHCenter);
  column->addSpacing(12);
  caption->setAlignment(Qt::AlignCenter);
  caption->hide();
  column->addWidget(caption, 0, Qt::AlignHCenter);
  column->addStretch();
  return page;
}

}  // namespace

bool needsGate(bool signedInBefore, const std::optional<qv::AccountProfile>& account, bool reachable) {
  // Offline, (true, none, false) gives false, so the home screen opens; a known account without an
  // address gives true even if signedInBefore is true.
  if (!reachable || !account) return !signedInBefore;
  return !account->email;
}

RootGate::RootGate(HomeServices home, QWidget* parent)
    : QWidget(parent), _stack(new QStackedWidget(this)), _caption(new QLabel), _splash(splash(_caption)) {
  _homeServices = std::move(home);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_stack);
  _stack->addWidget(_splash);
  spawn(_decide());
}

RootGate::~RootGate() { QObject::disconnect(_linkSubscription); }

QWidget* RootGate::currentPage() const { return _stack->currentWidget(); }

// isHidden looks at the label's own flag, so the caption is reported even while the window is not
// on the screen yet.
QString RootGate::splashCaption() const { return _caption->isHidden() ? QString() : _caption->text(); }

void RootGate::holdSplash(QString caption, QCoro::Task<> work) {
  Completer<bool> ended;
  // Set before the work is spawned, so that work ending at once finds _held filled and empties it.
  _held = ended;
  _caption->setText(caption);
  _caption->show();
  spawn(_holdSplashFor(std::move(work), ended));
}

BoundTask<> RootGate::_holdSplashFor(QCoro::Task<> work, Completer<bool> ended) {
  // The decision waiting for the work hears that it ended, whatever ends this.
  const auto done = qScopeGuard([ended] { ended.complete(true); });
  try {
    co_await std::move(work);
  } catch (...) {
    // Once the gate is gone the lines below must not run, since they touch its members.
    if (isOwnerGone(std::current_exception())) throw;
    // The work reports its own failures; the start goes on.
  }
  _held.reset();
  _caption->hide();
}

namespace {

// What the start learns of the device identity and the account.
struct AccountAtStart {
  bool signedInBefore = false;
  std::optional<qv::AccountProfile> account;
  bool reachable = true;
  bool storeFailed = false;
};

// Loads the identity and the account from `api`, and remembers a computer that has signed in:
// remembered even when the window has gone meanwhile, so it does not bind to the gate.
QCoro::Task<AccountAtStart> loadAccountAtStart(Api& api) {
  AccountAtStart start;
  // Read before the flag is updated below, so needsGate judges by what earlier runs left.
  start.signedInBefore = prefs::signedInBefore.get();
  try {
    co_await api.session().init();
    start.account = co_await api.account().getMe();
  } catch (const CredentialStoreError&) {
    start.reachable = false;
    start.storeFailed = true;
  } catch (const ApiError&) {
    // A failed request or an answer of the wrong shape: the service is not usable.
    start.reachable = false;
    start.account.reset();
  }
  if (start.account && start.account->email && !start.signedInBefore) {
    prefs::signedInBefore.set(true);
    Prefs::sync();
  }
  co_return start;
}

}  // namespace

BoundTask<> RootGate::_decide() {
  const AccountAtStart start = co_await loadAccountAtStart(*AppContext::of(this).api);
  if (_held) {
    // A copy, because _holdSplashFor empties _held before its guard completes the work.
    const Completer<bool> held = *_held;
    co_await held;
  }
  _storeFailed = start.storeFailed;
  _apply(needsGate(start.signedInBefore, start.account, start.reachable), !start.reachable);
}

void RootGate::_apply(bool gate, bool offline) {
  if (!gate) {
    // With links a and b collected, the new home screen gets both and the buffer is empty for the
    // next sign-out. Replacing the list keeps links given to an earlier home screen from being
    // given again.
    _pendingLinks = _bufferedLinks;
    _bufferedLinks.clear();
  }
  _gate = gate;
  _offline = offline;
  _build();
  _syncLinkCapture();
}

void RootGate::_syncLinkCapture() {
  // The connection is tested too: a Retry that stays on the gate would otherwise connect twice and
  // add each link twice.
  if (_gate == true && !_linkSubscription) {
    _linkSubscription = connect(AppContext::of(this).deepLinks, &DeepLinks::linkReceived, this,
                                [this](const QString& link) { _bufferedLinks.append(link); });
  } else if (_gate != true && _linkSubscription) {
    disconnect(_linkSubscription);
    _linkSubscription = {};
  }
}

BoundTask<> RootGate::_onSignedIn() {
  // Link capture is left running here, so links arriving during the request below still reach the
  // home screen through _apply.
  _gate.reset();
  _build();
  prefs::signedInBefore.set(true);
  Prefs::sync();
  try {
    co_await AppContext::of(this).api->account().getMe();
  } catch (const ApiError&) {
    // The home screen opens regardless.
  }
  _apply(false, false);
}

void RootGate::_onSignedOut() {
  _storeFailed = false;
  // Without the flag, a later start that finds no account shows the gate instead of the home
  // screen.
  prefs::signedInBefore.remove();
  Prefs::sync();
  _apply(true, false);
}

void RootGate::_build() {
  using Problem = SignInGateScreen::Problem;
  const Problem problem = !_offline ? Problem::None : (_storeFailed ? Problem::SecretStore : Problem::Offline);
  QWidget* next = nullptr;
  if (!_gate.has_value()) {
    next = _splash;
  } else if (auto* shown = qobject_cast<SignInGateScreen*>(_page.data()); *_gate && shown) {
    // A new decision on the gate (Retry): the form keeps what was typed and its step.
    shown->setProblem(problem);
    return;
  } else if (*_gate) {
    next = new SignInGateScreen([this] { spawn(_onSignedIn()); }, [this] { return _decide(); }, _offline);
    static_cast<SignInGateScreen*>(next)->setProblem(problem);
  } else {
    next = new HomeScreen(_pendingLinks, _homeServices);
  }
  if (next != _splash) _stack->addWidget(next);
  _stack->setCurrentWidget(next);
  // Deleted later, not at once, because this call can come from a callback of the page being
  // replaced.
  if (_page && _page != next) _page->deleteLater();
  // The splash is never recorded as _page, which is what keeps it from being deleted.
  _page = next == _splash ? nullptr : next;
}
