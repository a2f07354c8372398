#pragma once
// What the composition root installs on the application's window for every widget shown in it
// (the route table, the recording session), and how a widget finds it: on the widget or the
// nearest of its parents; for a widget outside every window that carries one (a sheet or dialog
// shown without a parent), on the application's window: the active window first, then the other
// windows.

class QObject;
class QString;
class QWidget;

// The object named `name` found from `widget` as above, or null when no window carries one.
QObject* findInstalled(const QWidget* widget, const QString& name);
// The object named `name` installed directly on `holder`, or null.
QObject* installedOn(const QWidget* holder, const QString& name);
