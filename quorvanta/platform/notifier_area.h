#pragma once
// The program's one icon in the system's notification area, shared by what uses it: on Windows the
// tray presenter shows its notifications through it, and the program waits behind it while
// reminders are pending after its window closed (BackgroundReminders).

class QSystemTrayIcon;

// The icon, made hidden on first use with the app's window icon; it lives as long as the run.
QSystemTrayIcon* appTrayIcon();
// Notifications are shown through the icon: it stays in the notification area from now on, so
// that a click on one reaches the program.
void keepAppTrayIcon();
// The program no longer waits behind the icon: it leaves the notification area unless
// notifications are shown through it.
void releaseAppTrayIcon();
