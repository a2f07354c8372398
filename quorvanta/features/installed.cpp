#include "features/installed.h"

#include <QApplication>
#include <QWidget>

QObject* installedOn(const QWidget* holder, const QString& name) {
  return holder->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
}

QObject* findInstalled(const QWidget* widget, const QString& name) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (QObject* found = installedOn(w, name)) return found;
  // Outside every window that carries one: the application's window, wherever inside it the
  // composition root installed it.
  QList<QWidget*> windows = QApplication::topLevelWidgets();
  if (QWidget* active = QApplication::activeWindow()) windows.prepend(active);
  for (const QWidget* window : windows)
    if (QObject* found = window->findChild<QObject*>(name)) return found;
  return nullptr;
}
