#pragma once
// The root gate: a splash while the device identity and the account load, then the sign-in gate
// or the home screen; deep links that arrive while the gate shows are kept for the home screen.
// The service client and the deep links are those of the application context
// (features/app_context.h) its window carries.

#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/account_profile.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/home/home_services.h"

class QLabel;
class QStackedWidget;
class SignInMethods;
namespace ui {
class Card;
class Button;
class ProgressRing;
}  // namespace ui

// Whether the sign-in gate shows: without a reachable service or an account, exactly when this
// computer has never been signed in; otherwise exactly when the account has no e-mail address.
bool needsGate(bool signedInBefore, const std::optional<qv::AccountProfile>& account, bool reachable);

class RootGate : public QWidget {
  Q_OBJECT
 public:
  // The home screens it opens are given `home`.
  explicit RootGate(HomeServices home = shippedHomeServices(), QWidget* parent = nullptr);
  ~RootGate() override;

  // State, as the screen shows it.
  std::optional<bool> gate() const { return _gate; }
  bool offline() const { return _offline; }
  const QStringList& pendingLinks() const { return _pendingLinks; }
  const QStringList& bufferedLinks() const { return _bufferedLinks; }
  QWidget* currentPage() const;

  // Keeps the splash up until `work` has ended, whatever the decision: the work that must end
  // before the gate or the home screen opens (the recovery of an interrupted recording at start,
  // before the home screen reads the recordings). `caption` shows under the splash's ring
  // meanwhile.
  void holdSplash(QString caption, QCoro::Task<> work);
  bool holdingSplash() const { return _held.has_value(); }
  QString splashCaption() const;

  BoundTask<> _decide();
  BoundTask<> _onSignedIn();
  // The account signed out or was deleted (the app's signedOut route): the gate shows again.
  void _onSignedOut();

 private:
  BoundTask<> _holdSplashFor(QCoro::Task<> work, Completer<bool> ended);
  void _apply(bool gate, bool offline);
  void _syncLinkCapture();
  void _build();

  std::optional<bool> _gate;
  bool _offline = false;
  bool _storeFailed = false;  // the last decision failed in the credential store
  HomeServices _homeServices;
  QStringList _pendingLinks;
  QStringList _bufferedLinks;
  QMetaObject::Connection _linkSubscription;
  QStackedWidget* _stack;
  QLabel* _caption;  // before the splash, which holds it
  QWidget* _splash;
  std::optional<Completer<bool>> _held;  // completes when the held work has ended
  QPointer<QWidget> _page;
};
