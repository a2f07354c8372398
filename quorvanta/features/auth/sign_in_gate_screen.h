#pragma once
// The full-screen sign-in gate: the sign-in methods, and a card with Retry when the service could
// not be reached.

#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class QLabel;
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
  // Why the last decision could not reach the service.
  enum class Problem {
    None,         // it was reached: no card
    Offline,      // no connection, or the service failed
    SecretStore,  // the credential store on this computer failed or did not answer
  };

  SignInGateScreen(std::function<void()> onSignedIn, std::function<QCoro::Task<>()> onRetry, bool offline,
                   QWidget* parent = nullptr);
  // The outcome of a new decision; the form and what was typed into it stay as they are.
  void setProblem(Problem problem);

 protected:
  // The keyboard starts on the gate's first control.
  void showEvent(QShowEvent* event) override;

 private:
  friend class SignInGateScreenTestPeer;

  BoundTask<> _retry();
  void _refresh();

  std::function<QCoro::Task<>()> _onRetry;
  SignInMethods* _form;
  ui::Card* _offlineCard;
  QWidget* _cardGap;
  QLabel* _cardIcon;
  QLabel* _cardTitle;
  QLabel* _cardText;
  ui::Button* _retryButton;
  ui::ProgressRing* _retryRing;

  struct State {
    Problem problem;
    bool busy = false;  // Retry is deciding again
  };
  State _state;
};
