#pragma once
// The full-screen sign-in gate: the sign-in methods, and a card with Retry when the service could
// not be reached.

#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class SignInMethods;
namespace ui {
class Card;
class Button;
class ProgressRing;
}  // namespace ui

// The full-screen sign-in gate.
class SignInGateScreen : public QWidget {
  Q_OBJECT
 public:
  SignInGateScreen(std::function<void()> onSignedIn, std::function<QCoro::Task<>()> onRetry, bool offline,
                   QWidget* parent = nullptr);
  bool busy() const { return _busy; }
  bool offline() const { return _offline; }
  SignInMethods* form() const { return _form; }
  QCoro::Task<> _retry();

 private:
  void _refresh();
  std::function<QCoro::Task<>()> _onRetry;
  bool _offline;
  bool _busy = false;
  SignInMethods* _form;
  ui::Card* _offlineCard = nullptr;
  ui::Button* _retryButton = nullptr;
  ui::ProgressRing* _retryRing = nullptr;
};
