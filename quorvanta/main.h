#pragma once
// The application's start-up, run by the engine once the program has registered its plugins.

#include <QWidget>

namespace engine {
class AppHost;
}

class Navigator;

// The root component: the window's content, holding the page navigator.
class QuorvantaApp : public QWidget {
  Q_OBJECT
 public:
  explicit QuorvantaApp(QWidget* parent = nullptr);
  Navigator* navigator() const { return _navigator; }

 private:
  Navigator* _navigator;
};

void quorvantaMain(engine::AppHost* host);
