#include "features/self/self_prompt_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/tasks/reminder_sheet.h"
#include "l10n/l10n.h"
#include "platform/notifications.h"
#include "store/pref_keys.h"
#include "store/reminder_store.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {
const QString kDailyKey = QStringLiteral("self_daily");

// Whether the prompt may be shown, asked for the sheet on `host`; why not is told on the host's
// window. Bound to the host, not to the sheet: the answer to the question the user was asked comes
// also when the sheet has closed meanwhile.
BoundTask<bool> allowedFor(QWidget* host) {
  try {
    if (co_await AppContext::of(host).notifications->ensurePermission()) co_return true;
    ui::showMessage(host, l10n(host)->notificationsOffForApp());
  } catch (const NotificationsUnavailable&) {
    // Nothing can be shown on this computer: the switch keeps what was stored, and says why.
    ui::showMessage(host, l10n(host)->noNotificationService());
  }
  co_return false;
}

// Keeps the prompt as the sheet on `host` set it: whether it was kept. The change is the user's
// and is written also when the sheet has closed meanwhile (applySelfPrompt binds to nothing); a
// file that cannot be written is told on the host's window.
BoundTask<bool> keptFor(QWidget* host, Notifications& notifications, bool on, QTime time) {
  if (co_await attempt<ReminderFileError>(applySelfPrompt(notifications, on, time))) co_return true;
  ui::showMessage(host, l10n(host)->couldNotSaveTryAgain());
  co_return false;
}

// The sheet's content: its own copy of the switch and the time, shown again on every change.
class SelfPromptContent : public QWidget {
 public:
  SelfPromptContent(QWidget* host) : _host(host) {
    const auto texts = l10n(host);
    _on = prefs::selfPromptOn.get();
    _time = QTime(int(prefs::selfPromptHour.get()), int(prefs::selfPromptMin.get()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m::sides(m::sheetPadding, m::sheetTop, m::sheetEndShort));
    auto* heading = ui::label(texts->dailyReminderTitle(), ui::TextStyle::TitleMedium);
    ui::setTextStyle(heading, ui::TextStyle::TitleMedium, m::bold);
    column->addWidget(heading);
    auto* switchRow = new QHBoxLayout;
    auto* switchTexts = new QVBoxLayout;
    switchTexts->addWidget(ui::label(texts->remindTalkToSelf(), ui::TextStyle::BodyLarge));
    auto* subtitle = ui::label(texts->remindTalkToSelfSubtitle(), ui::TextStyle::BodyMedium);
    ui::setTextColor(subtitle, ui::ColorRole::OnSurfaceVariant);
    subtitle->setWordWrap(true);
    switchTexts->addWidget(subtitle);
    switchRow->addLayout(switchTexts, 1);
    toggle = new ui::Switch;
    toggle->setAccessibleName(texts->remindTalkToSelf());
    switchRow->addWidget(toggle);
    column->addLayout(switchRow);
    timeRow = new ui::Card(ui::Card::Variant::Filled);
    timeRow->setColor(Qt::transparent);
    timeRow->setClickable(true);
    timeRow->setFocusPolicy(Qt::StrongFocus);
    timeRow->setAccessibleName(texts->timeLabel());
    auto* line = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(ui::icon(ui::Icon::Calendar, ui::Theme::scheme().onSurfaceVariant()).pixmap(24, 24));
    line->addWidget(icon);
    line->addWidget(ui::label(texts->timeLabel(), ui::TextStyle::BodyLarge), 1);
    timeText = ui::label(QString(), ui::TextStyle::BodyLarge);
    ui::setTextStyle(timeText, ui::TextStyle::BodyLarge, m::bold);
    line->addWidget(timeText);
    timeRow->contentLayout()->addLayout(line);
    timeRow->contentLayout()->setContentsMargins(m::symmetric(m::none, m::itemGap));
    column->addWidget(timeRow);
    connect(toggle, &ui::Switch::clicked, this, [this](bool value) { spawn(_switch(value)); });
    connect(timeRow, &ui::Card::clicked, this, [this] { spawn(_pickTime()); });
    refresh();
  }

  void refresh() {
    toggle->setChecked(_on);
    timeRow->setEnabled(_on);
    timeText->setText(QLocale(l10n(this)->localeName).toString(_time, QLocale::ShortFormat));
    ui::setTextColor(timeText, _on ? ui::ColorRole::Accent : ui::ColorRole::Outline);
  }

  ui::Switch* toggle;
  ui::Card* timeRow;
  QLabel* timeText;

 private:
  BoundTask<> _switch(bool value) {
    if (value) {
      bool allowed = false;
      try {
        allowed = co_await allowedFor(_host);
      } catch (const std::exception&) {
        // The switch goes back to what was stored; the failure goes on to the error handler.
        refresh();
        throw;
      }
      if (!allowed) {
        refresh();
        co_return;
      }
    }
    _on = value;
    refresh();
    co_await _apply();
  }

  BoundTask<> _pickTime() {
    const auto picked = co_await openTimePicker(this, _time);
    if (!picked) co_return;
    _time = *picked;
    refresh();
    co_await _apply();
  }

  // Applies the switch and the time; when the reminders file cannot be written, the sheet goes back
  // to what is stored (the prompt keeps coming, or not, as it did).
  BoundTask<> _apply() {
    if (co_await keptFor(_host, *AppContext::of(this).notifications, _on, _time)) co_return;
    _on = prefs::selfPromptOn.get();
    _time = QTime(int(prefs::selfPromptHour.get()), int(prefs::selfPromptMin.get()));
    refresh();
  }

  QPointer<QWidget> _host;
  bool _on = false;
  QTime _time;
};

}  // namespace

namespace {

// What the daily prompt shows, in the computer's language; a click opens the self space.
NotificationText dailyPromptText() {
  const auto texts = systemL10n();
  return {texts->talkToSelfPromptTitle(), texts->talkToSelfPromptBody(), QStringLiteral("self")};
}

}  // namespace

QCoro::Task<> applySelfPrompt(Notifications& notifications, bool on, QTime time) {
  // The reminders file first: the switch is stored once the file agrees with it.
  if (on)
    co_await notifications.scheduleDaily(time.hour(), time.minute(), dailyPromptText());
  else
    co_await notifications.cancel(kDailyKey);
  prefs::selfPromptOn.set(on);
  prefs::selfPromptHour.set(time.hour());
  prefs::selfPromptMin.set(time.minute());
  Prefs::sync();
}

QCoro::Task<> reassertDailyPrompt(Notifications& notifications) {
  try {
    // Off: a prompt still waiting in the reminders file goes.
    if (!prefs::selfPromptOn.get()) {
      for (const ScheduledNotification& waiting : co_await notifications.scheduled())
        if (waiting.key == kDailyKey) co_await notifications.cancel(kDailyKey);
      co_return;
    }
    co_await notifications.scheduleDaily(int(prefs::selfPromptHour.get()), int(prefs::selfPromptMin.get()),
                                         dailyPromptText());
  } catch (const NotificationsUnavailable&) {
    // No notification service on this computer: there is nothing to renew.
  } catch (const ReminderFileError&) {
    // The schedule could not be written; the switch asks again when it is next changed.
  }
}

QCoro::Task<> openSelfPromptSheet(QWidget* anchor) {
  auto* sheet = new ui::BottomSheet(anchor);
  auto* content = new SelfPromptContent(anchor);
  sheet->setContent(content);
  sheet->setInitialFocus(content->toggle);
  co_await sheet->exec();
}
