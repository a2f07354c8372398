// The test's accessibility bridge. Usage: see accessibility_events.h.

// A plugin linked into the test program, not loaded from a file.
#define QT_STATICPLUGIN

#include "tests/support/accessibility_events.h"

#include <QAccessibleBridge>
#include <QtPlugin>

namespace qvtest {

namespace {

QList<HeardAccessibility::Heard>* g_heard = nullptr;

class TestBridge : public QAccessibleBridge {
 public:
  void setRootObject(QAccessibleInterface*) override {}
  void notifyAccessibilityUpdate(QAccessibleEvent* event) override {
    if (g_heard) g_heard->append({event->type(), event->object(), event->accessibleInterface()});
  }
};

}  // namespace

// Loaded as a static plugin: the platform hands every event to its bridges, also while no reader
// has asked for the tree.
class TestBridgePlugin : public QAccessibleBridgePlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "accessibility_events.json")
 public:
  QAccessibleBridge* create(const QString&) override { return new TestBridge; }
};

HeardAccessibility::HeardAccessibility() { g_heard = &_events; }
HeardAccessibility::~HeardAccessibility() { g_heard = nullptr; }

int HeardAccessibility::count(QAccessible::Event type, const QObject* object) const {
  int n = 0;
  for (const Heard& heard : _events) n += heard.type == type && heard.object == object;
  return n;
}

}  // namespace qvtest

Q_IMPORT_PLUGIN(TestBridgePlugin)

#include "accessibility_events.moc"
