#include "features/self/self_prompt_sheet.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "core/async.h"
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
  QCoro::Task<> _switch(bool value) {
    QPointer self = this;
    QPointer<QWidget> host = _host;
    if (value) {
      bool allowed = false;
      try {
        // On any failure the switch goes back to what was stored; other failures go on to the
        // error handler.
        auto keepStored = qScopeGuard([self] {
          if (self) self->refresh();
        });
        allowed = co_await AppContext::of(this).notifications->ensurePermission();
        keepStored.dismiss();
      } catch (const NotificationsUnavailable&) {
        // Nothing can be shown on this computer: the switch keeps what was stored, and says why.
        if (host) ui::showMessage(host, l10n(host)->noNotificationService());
        co_return;
      }
      if (!allowed) {
        if (self) refresh();
        if (host) ui::showMessage(host, l10n(host)->notificationsOffForApp());
        co_return;
      }
    }
    if (!self) co_return;
    _on = value;
    refresh();
    co_await _apply();
  }

  QCoro::Task<> _pickTime() {
    QPointer self = this;
    const auto picked = co_await openTimePicker(this, _time);
    if (!picked || !self) co_return;
    _time = *picked;
    refresh();
    co_await _apply();
  }

  // Applies the switch and the time; when the reminders file cannot be written, the sheet goes back
  // to what is stored (the prompt keeps coming, or not, as it did) and says so.
  QCoro::Task<> _apply() {
    QPointer self = this;
    QPointer<QWidget> host = _host;
    try {
      co_await applySelfPrompt(_on, _time);
    } catch (const ReminderFileError&) {
      if (self) {
        _on = prefs::selfPromptOn.get();
        _time = QTime(int(prefs::selfPromptHour.get()), int(prefs::selfPromptMin.get()));
        refresh();
      }
      if (host) ui::showMessage(host, l10n(host)->couldNotSaveTryAgain());
    }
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

QCoro::Task<> applySelfPrompt(bool on, QTime time) {
  // The reminders file first: the switch is stored once the file agrees with it.
  if (on)
    co_await Notifier::scheduleDaily(time.hour(), time.minute(), dailyPromptText());
  else
    co_await Notifier::cancel(kDailyKey);
  prefs::selfPromptOn.set(on);
  prefs::selfPromptHour.set(time.hour());
  prefs::selfPromptMin.set(time.minute());
  Prefs::sync();
}

QCoro::Task<> reassertDailyPrompt() {
  try {
    // Off: a prompt still waiting in the reminders file goes.
    if (!prefs::selfPromptOn.get()) {
      for (const ScheduledNotification& waiting : co_await Notifier::scheduled())
        if (waiting.key == kDailyKey) co_await Notifier::cancel(kDailyKey);
      co_return;
    }
    co_await Notifier::scheduleDaily(int(prefs::selfPromptHour.get()), int(prefs::selfPromptMin.get()),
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
