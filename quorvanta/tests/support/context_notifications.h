#pragma once
// Notifications a test installs in its window's application context in place of the process's:
// they answer the permission as told, keep what they are handed and write every call down, so a
// test sees which notifications a screen reached and what it asked of them. Nothing reaches
// Notifier.

#include <QList>
#include <QStringList>
#include <QTime>

#include "platform/notifications.h"

namespace qvtest {

class ContextNotifications final : public Notifications {
 public:
  bool granted = true;
  // The calls in order: "ensurePermission", "scheduleDaily 21:00", "cancel self_daily", …
  QStringList calls;
  QList<ScheduledNotification> standing;

  QCoro::Task<bool> ensurePermission() override {
    calls << QStringLiteral("ensurePermission");
    co_return granted;
  }
  QCoro::Task<bool> alreadyGranted() override {
    calls << QStringLiteral("alreadyGranted");
    co_return granted;
  }
  QCoro::Task<std::optional<QString>> launchPayload() override { co_return std::nullopt; }
  QCoro::Task<bool> remind(QString key, QDateTime at, NotificationText text, ReminderKind kind) override {
    calls << QStringLiteral("remind ") + key;
    standing << Notifier::reminder(key, at, text, kind);
    co_return granted;
  }
  QCoro::Task<bool> meetingRemind(QString key, QDateTime, NotificationText) override {
    calls << QStringLiteral("meetingRemind ") + key;
    co_return granted;
  }
  QCoro::Task<bool> scheduleDaily(int hour, int minute, NotificationText) override {
    calls << QStringLiteral("scheduleDaily ") + QTime(hour, minute).toString(QStringLiteral("HH:mm"));
    co_return granted;
  }
  QCoro::Task<> cancel(QString key) override {
    calls << QStringLiteral("cancel ") + key;
    co_return;
  }
  QCoro::Task<bool> change(QStringList cancel, QList<ScheduledNotification> schedule) override {
    calls << QStringLiteral("change");
    for (const QString& key : cancel) standing.removeIf([&](const ScheduledNotification& n) { return n.key == key; });
    standing << schedule;
    co_return true;
  }
  QCoro::Task<QList<ScheduledNotification>> scheduled() override {
    calls << QStringLiteral("scheduled");
    // A copy: QCoro moves from a non-const lvalue that is co_returned.
    co_return QList<ScheduledNotification>(standing);
  }
  bool remindersOutliveWindow() override { return false; }
  QString account() override { return QString(); }
  void accountChanged() override { calls << QStringLiteral("accountChanged"); }
  void setTapHandler(QObject*, std::function<void(const QString&)>) override {}
};

}  // namespace qvtest
