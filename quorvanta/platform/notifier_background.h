#pragma once
// Reminders after the window closes. Where the system has a notification area, closing the window
// while reminders the user asked for are waiting leaves the program running there, as desktop
// programs with reminders do: the window is hidden, an icon in the notification area opens it
// again (a click, or its menu's first entry) or ends the program (the menu's second entry), the
// reminders come at their time, and a click on one brings the window back. Once the window is back
// the icon goes. The first time the program stays, the icon says so and how to quit. With nothing
// waiting that the user asked for (the app's own prompts and the 9 am reminders of due dates come
// while the program runs, or at its next start), closing the window ends the program; so do the end of the
// session and a later start's hand-over, which brings the window back. Where the system has no
// notification area (a Linux desktop without one, the tests' offscreen platform), the program ends
// with its window and its reminders come at the next start: Notifier::remindersOutliveWindow() is
// false, and a reminder's confirmation says so.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The program's icon in the system's notification area.
class NotificationArea : public QObject {
  Q_OBJECT

 public:
  // Whether the system has a notification area.
  virtual bool available() const = 0;
  // Shows the icon, named `tooltip`, with a menu of two entries.
  virtual void show(const QString& tooltip, const QString& openText, const QString& quitText) = 0;
  virtual void hide() = 0;
  // A message from the icon (shown while the icon is).
  virtual void tell(const QString& title, const QString& text) = 0;

 signals:
  // A click on the icon or its menu's first entry.
  void openRequested();
  // The menu's second entry.
  void quitRequested();
};

// The system's notification area (QSystemTrayIcon: the taskbar's on Windows, a StatusNotifier or
// XEmbed tray on Linux).
std::unique_ptr<NotificationArea> makeSystemNotificationArea();

class BackgroundReminders : public QObject {
  Q_OBJECT

 public:
  // What the program does with its window, given by the host.
  struct Window {
    // Brings the window forward, showing it again when it was hidden.
    std::function<void()> show;
    // Ends the program.
    std::function<void()> quit;
  };
  // The texts of the icon, in the computer's language.
  struct Texts {
    QString tooltip;
    QString open;
    QString quit;
    // How to quit while the program waits there, told the first time it stays.
    QString howToQuit;
  };

  // `waiting` tells whether reminders the user asked for are waiting
  // (Notifier::userRemindersWaiting); `firstStay` answers true only the first time the program
  // stays (the caller keeps that it was told).
  BackgroundReminders(std::unique_ptr<NotificationArea> area, Window window, std::function<Texts()> texts,
                      std::function<bool()> waiting, std::function<bool()> firstStay = {});

  // Whether the program can stay in the notification area.
  bool available() const;
  // The user closes the window: true when the program stays in the notification area (the caller
  // hides the window), false when it ends.
  bool windowClosing();
  // The window comes forward (a click on a reminder, on the icon): shown again when it was hidden.
  void bringForward();
  // Whether the program waits in the notification area with its window hidden.
  bool inBackground() const { return _inBackground; }

 private:
  std::unique_ptr<NotificationArea> _area;
  Window _window;
  std::function<Texts()> _texts;
  std::function<bool()> _waiting;
  std::function<bool()> _firstStay;
  bool _inBackground = false;
};
