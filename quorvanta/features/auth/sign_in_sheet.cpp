/*
 * Signs the user in by an e-mailed code and shows that form in a sheet. One form holds two stacked
 * pages: _sendCode asks for a code and, on success, turns to the second page, _verifyCode sends
 * the address with the code and then calls the success callback, and _useDifferentEmail turns
 * back. Both flags of the state reach the widgets through _refresh, so a change to either must be
 * followed by it. The Google path ends here in a reported failure. showSignInSheet waits for the
 * sheet and turns its result into a plain bool.
 */
#include "features/auth/sign_in_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstdio>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/credential_store.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// The square the Google mark is drawn on; its arcs and bar below are placed in it.
constexpr int kGoogleMarkSize = 40;

QWidget* dividerRow(const QString& text) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(m::symmetric(m::none, m::itemGap));
  layout->addWidget(new ui::Divider, 1);
  auto* label = ui::label(text, ui::TextStyle::LabelMedium);
  ui::setTextColor(label, ui::ColorRole::OnSurfaceVariant);
  layout->addWidget(label);
  layout->addWidget(new ui::Divider, 1);
  return row;
}

}  // namespace

// Rethrows to learn the error's type, so `error` must hold an exception. One that is not a
// std::exception passes through to the caller.
QString signInFailureText(const std::exception_ptr& error, const AppLocalizations& t) {
  try {
    std::rethrow_exception(error);
  } catch (const CredentialStoreError&) {
    // The secret store on this computer failed, not the connection.
    return t.couldNotSetUpAccount();
  } catch (const std::exception&) {}
  return errorText(error);
}

QString googleErrorCode(const QString& errorType, const QString& errorText) {
  // "ApiException: 10" is the facility's answer for a client that is not set up for Google.
  return errorText.contains(QStringLiteral("ApiException: 10")) ? QStringLiteral("ApiException:10") : errorType;
}

bool googleNotEnabled(const QString& code) {
  // A build without the facility fails as a missing platform implementation does: trying again
  // cannot help, as it cannot for a client that is not set up for Google.
  return code == QLatin1String("ApiException:10") || code == QLatin1String("MissingPluginException");
}

QIcon googleIcon() {
  QPixmap pixmap(QSize(kGoogleMarkSize, kGoogleMarkSize));
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(6, 6, 28, 28);
  const QColor colours[] = {QColor(0xFFEA4335), QColor(0xFFFBBC05), QColor(0xFF34A853), QColor(0xFF4285F4)};
  // Start and length in degrees, counter-clockwise from three o'clock: 45+100=145, 145+70=215,
  // 215+90=305 and 305+55=360, so the arcs meet and leave only 0 to 45 open.
  const int spans[][2] = {{45, 100}, {145, 70}, {215, 90}, {305, 55}};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(colours[i], 6, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree: 45 becomes 720.
    p.drawArc(r, spans[i][0] * 16, spans[i][1] * 16);
  }
  // The bar runs from the centre at x 20 to x 34, the right edge of the arcs' rectangle, and 17 to
  // 23 puts it evenly about y 20.
  p.fillRect(QRectF(20, 17, 14, 6), colours[3]);
  return QIcon(pixmap);
}

SignInMethods::SignInMethods(std::function<void()> onSignedIn, QWidget* parent)
    : QWidget(parent), _onSignedIn(std::move(onSignedIn)) {
  auto t = l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::rowGap);

  _googleButton = new ui::Button(t->continueWithGoogle(), ui::Button::Variant::Outlined);
  _googleButton->setIcon(googleIcon());
  connect(_googleButton, &ui::Button::clicked, this, [this] { spawn(_google()); });
  column->addWidget(_googleButton);
  column->addWidget(dividerRow(t->orUseEmail()));

  _steps = new QStackedWidget;
  // E-mail step.
  auto* emailStep = new QWidget;
  auto* emailColumn = new QVBoxLayout(emailStep);
  emailColumn->setContentsMargins(m::noMargins);
  emailColumn->setSpacing(m::rowGap);
  _email = new ui::TextField(t->emailAddressLabel());
  _email->setLeadingIcon(ui::Icon::Mail);
  _email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                          Qt::ImhNoAutoUppercase);
  // Enter in the field still works while the buttons are disabled, so the busy state is tested
  // here to keep a second request from starting.
  connect(_email, &ui::TextField::submitted, this, [this] {
    if (!_state.busy) spawn(_sendCode());
  });
  _sendButton = new ui::Button(t->emailMeACode(), ui::Button::Variant::Filled);
  _sendButton->setAccent(true);
  connect(_sendButton, &ui::Button::clicked, this, [this] { spawn(_sendCode()); });
  emailColumn->addWidget(_email);
  emailColumn->addWidget(_sendButton);
  emailColumn->addStretch();
  _steps->addWidget(emailStep);

  // Code step.
  auto* codeStep = new QWidget;
  auto* codeColumn = new QVBoxLayout(codeStep);
  codeColumn->setContentsMargins(m::noMargins);
  codeColumn->setSpacing(m::rowGap);
  _emailedLine = ui::label(QString(), ui::TextStyle::BodyMedium);
  _emailedLine->setWordWrap(true);
  _code = new ui::TextField(t->sixDigitCodeLabel());
  _code->setLeadingIcon(ui::Icon::Pin);
  _code->setMaxLength(6);
  _code->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  connect(_code, &ui::TextField::submitted, this, [this] {
    if (!_state.busy) spawn(_verifyCode());
  });
  _verifyButton = new ui::Button(t->verifyAndSignIn(), ui::Button::Variant::Filled);
  _verifyButton->setAccent(true);
  connect(_verifyButton, &ui::Button::clicked, this, [this] { spawn(_verifyCode()); });
  _otherEmailButton = new ui::Button(t->useDifferentEmail(), ui::Button::Variant::Text);
  connect(_otherEmailButton, &ui::Button::clicked, this, [this] { _useDifferentEmail(); });
  codeColumn->addWidget(_emailedLine);
  codeColumn->addWidget(_code);
  codeColumn->addWidget(_verifyButton);
  codeColumn->addWidget(_otherEmailButton);
  codeColumn->addStretch();
  _steps->addWidget(codeStep);
  column->addWidget(_steps);

  _ring = new ui::ProgressRing;
  _ring->setFixedSize(m::busyRingSize, m::busyRingSize);
  column->addWidget(_ring, 0, Qt::AlignHCenter);
  _refresh();
}

ui::TextField* SignInMethods::emailField() const { return _email; }

// The request, the verification and the line above the code field all take the address from here,
// so capitals and surrounding blanks make no difference between them.
QString SignInMethods::_address() const { return _email->text().trimmed().toLower(); }

void SignInMethods::_refresh() {
  auto t = l10n(this);
  // The page numbers follow the order in which the constructor added the steps: 0 for the e-mail,
  // 1 for the code.
  _steps->setCurrentIndex(_state.codeSent ? 1 : 0);
  // Each step is as tall as its own content.
  for (int i = 0; i < _steps->count(); ++i)
    _steps->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                     i == _steps->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  // A stacked widget asks for the size of its largest page, and a page with the Ignored policy
  // does not count; hence the policies above change with the step.
  _steps->adjustSize();
  if (_state.codeSent) _emailedLine->setText(t->weEmailedCode(isolate(_address())));
  for (QWidget* w : {static_cast<QWidget*>(_googleButton), static_cast<QWidget*>(_sendButton),
                     static_cast<QWidget*>(_verifyButton), static_cast<QWidget*>(_otherEmailButton)})
    w->setEnabled(!_state.busy);
  _ring->setVisible(_state.busy);
}

void SignInMethods::_setBusy(bool busy) {
  _state.busy = busy;
  _refresh();
}

void SignInMethods::_fail(const QString& message) { ui::showMessage(this, message); }

BoundTask<> SignInMethods::_sendCode() {
  const QString address = _address();
  // Only an @ is looked for here; an entry without one sends no request and leaves the state as it
  // was.
  if (address.isEmpty() || !address.contains('@')) {
    _fail(l10n(this)->enterEmailFirst());
    co_return;
  }
  _setBusy(true);
  const auto sent = co_await attempt<std::exception>(AppContext::of(this).api->account().otpRequest(address));
  if (sent)
    _state.codeSent = true;
  else
    _fail(signInFailureText(sent.exception(), *l10n(this)));
  // Its _refresh also brings in the code page, so codeSent has to be set before this, and the code
  // field takes the focus only after it.
  _setBusy(false);
  if (sent) _code->lineEdit()->setFocus();
}

BoundTask<> SignInMethods::_verifyCode() {
  const QString code = _code->text().trimmed();
  if (code.size() != 6) {
    _fail(l10n(this)->enterSixDigitCode());
    co_return;
  }
  _setBusy(true);
  const auto verified =
      co_await attempt<std::exception>(AppContext::of(this).api->account().otpVerify(_address(), code));
  if (!verified) _fail(signInFailureText(verified.exception(), *l10n(this)));
  _setBusy(false);
  // Last of all, since the callback may close the sheet that holds this form, as the one from
  // showSignInSheet does; an empty callback is allowed.
  if (verified && _onSignedIn) _onSignedIn();
}

BoundTask<> SignInMethods::_google() {
  _setBusy(true);
  // This platform offers the application no Google account facility: the sign-in fails at once,
  // as a missing platform implementation would.
  const QString errorType = QStringLiteral("MissingPluginException");
  const QString errorText = QStringLiteral("No Google account facility on this platform");
  // The text names no ApiException, so the code stays MissingPluginException, googleNotEnabled
  // answers true and the user reads that Google sign-in is not enabled.
  const QString code = googleErrorCode(errorType, errorText);
  _reportSignInFailure(code, errorText);
  auto t = l10n(this);
  _fail(googleNotEnabled(code) ? t->googleSignInNotEnabled() : t->googleSignInFailed());
  _setBusy(false);
  co_return;
}

void SignInMethods::_reportSignInFailure(const QString& code, const QString& errorText) {
  std::printf("sign-in failed: google / %s / %s\n", qPrintable(code), qPrintable(errorText));
  std::fflush(stdout);
  AppContext::of(this).api->session().reportClientEvent(
      QStringLiteral("sign_in_failed"), QStringLiteral("google sign-in failed: ") + errorText,
      QJsonObject{{QStringLiteral("provider"), QStringLiteral("google")}, {QStringLiteral("error_code"), code}});
}

void SignInMethods::_useDifferentEmail() {
  // The old code is dropped, but the address stays in its field to be corrected.
  _code->setText(QString());
  _state.codeSent = false;
  _refresh();
  _email->lineEdit()->setFocus();
}

QCoro::Task<bool> showSignInSheet(QWidget* anchor, std::optional<QString> reason) {
  auto t = l10n(anchor);
  auto* sheet = new ui::ResultSheet<bool>(anchor);
  auto* content = new ui::SheetScaffold(t->signInToQuorvanta(), reason);
  // The form closes the sheet with true once signed in; it lives inside the sheet.
  auto* form = new SignInMethods([sheet] { sheet->done(true); });
  content->addWidget(form);
  if (reason) {
    auto* notNow = new ui::Button(t->notNow(), ui::Button::Variant::Text);
    // With the sheet as context the connection ends when the sheet is destroyed, so the captured
    // pointer is not used after it.
    QObject::connect(notNow, &ui::Button::clicked, sheet, [sheet] { sheet->done(false); });
    content->addWidget(notNow);
  }
  sheet->setContent(content);
  sheet->setInitialFocus(form->emailField()->lineEdit());
  const std::optional<bool> signedIn = co_await sheet->exec();
  // A sheet that ends without a result counts as not signed in.
  co_return signedIn.value_or(false);
}
