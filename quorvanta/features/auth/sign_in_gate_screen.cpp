#include "features/auth/sign_in_gate_screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/async.h"
#include "features/auth/sign_in_sheet.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

SignInGateScreen::SignInGateScreen(std::function<void()> onSignedIn, std::function<QCoro::Task<>()> onRetry,
                                   bool offline, QWidget* parent)
    : QWidget(parent), _onRetry(std::move(onRetry)), _offline(offline) {
  auto t = l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea;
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
  if (_retryButton) _retryButton->setVisible(!_busy);
  if (_retryRing) _retryRing->setVisible(_busy);
}

QCoro::Task<> SignInGateScreen::_retry() {
  QPointer self = this;
  _busy = true;
  _refresh();
  std::exception_ptr failure;
  try {
    co_await _onRetry();
  } catch (...) { failure = std::current_exception(); }
  if (mounted(self)) {
    _busy = false;
    _refresh();
  }
  if (failure) std::rethrow_exception(failure);
}
