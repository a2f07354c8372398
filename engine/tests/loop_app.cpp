// The application library of the engine's Windows tests: its root component counts the times it
// was painted; the tests reach the host and the root through the exported functions below.

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "engine/engine.h"

namespace {

class CountingRoot : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), QColor(0x20, 0x80, 0x40));
  }
};

engine::AppHost* g_host = nullptr;
QPointer<CountingRoot> g_root;

}  // namespace

extern "C" __declspec(dllexport) void quorvanta_app_main(engine::AppHost* host) {
  g_host = host;
  g_root = new CountingRoot;
  g_root->setObjectName("loop-root");
  host->setRootComponent(g_root);
}

extern "C" __declspec(dllexport) engine::AppHost* loop_app_host() { return g_host; }
extern "C" __declspec(dllexport) QWidget* loop_app_root() { return g_root.data(); }
extern "C" __declspec(dllexport) int loop_app_paints() { return g_root ? g_root->paints : -1; }
