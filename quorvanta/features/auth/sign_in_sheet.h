#pragma once
// The sign-in form (an e-mail code, or a Google account) and the sheet that shows it.

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

namespace ui {
class Button;
class TextField;
class ProgressRing;
}  // namespace ui
class AppLocalizations;
class QLabel;
class QStackedWidget;

// The form: the Google button, then the e-mail step or the code step.
class SignInMethods : public QWidget {
  Q_OBJECT
 public:
  explicit SignInMethods(std::function<void()> onSignedIn, QWidget* parent = nullptr);

  // The address field, where the form takes the focus first.
  ui::TextField* emailField() const;

 private:
  friend class SignInMethodsTestPeer;

  BoundTask<> _sendCode();
  BoundTask<> _verifyCode();
  BoundTask<> _google();
  void _useDifferentEmail();
  QString _address() const;
  void _fail(const QString& message);
  void _reportSignInFailure(const QString& code, const QString& errorText);
  void _setBusy(bool busy);
  void _refresh();

  std::function<void()> _onSignedIn;

  ui::Button* _googleButton;
  QStackedWidget* _steps;
  ui::TextField* _email;
  ui::Button* _sendButton;
  QLabel* _emailedLine;
  ui::TextField* _code;
  ui::Button* _verifyButton;
  ui::Button* _otherEmailButton;
  ui::ProgressRing* _ring;

  struct State {
    bool busy = false;      // a request is under way: the buttons wait
    bool codeSent = false;  // the code step shows
  };
  State _state;
};

// Opens the sign-in sheet over `anchor`'s window; true only when the user signed in. `reason`,
// when given, says why signing in is suggested and offers "not now".
QCoro::Task<bool> showSignInSheet(QWidget* anchor, std::optional<QString> reason = std::nullopt);

// The text for a failed sign-in request: the catalogue's own text when the credential store on
// this computer failed (it is not the connection), otherwise errorText of the error.
QString signInFailureText(const std::exception_ptr& error, const AppLocalizations& t);
// The code under which a failed Google sign-in is reported.
QString googleErrorCode(const QString& errorType, const QString& errorText);
// Whether a failure of that code means Google sign-in is not enabled for this build (the client is
// not set up for it, or the build has no Google account facility at all) rather than a failure
// worth retrying.
bool googleNotEnabled(const QString& code);
// The Google mark of the sign-in button.
QIcon googleIcon();
