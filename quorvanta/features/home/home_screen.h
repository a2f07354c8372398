#pragma once
// The home screen.

#include <QStringList>
#include <QWidget>

// The home screen, opened with the links that arrived while the gate showed.
class HomeScreen : public QWidget {
  Q_OBJECT
 public:
  explicit HomeScreen(QStringList pendingLinks, QWidget* parent = nullptr);
  const QStringList& pendingLinks() const { return _pendingLinks; }

 private:
  QStringList _pendingLinks;
};
