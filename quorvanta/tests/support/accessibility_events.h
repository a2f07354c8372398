#pragma once
// What reaches assistive technology, for a test: the accessibility events the program sends, as a
// platform's bridge would receive them (also on the offscreen platform, which has no bridge).
//
// Usage:
//   const qvtest::HeardAccessibility heard;        // records while it lives
//   …
//   EXPECT_EQ(heard.count(QAccessible::NameChanged, button), 2);

#include <QAccessible>
#include <QList>
#include <QObject>

namespace qvtest {

class HeardAccessibility {
 public:
  struct Heard {
    QAccessible::Event type;
    QObject* object;             // the widget the event is about (null for a part it paints)
    QAccessibleInterface* part;  // the description the event names
  };

  HeardAccessibility();
  ~HeardAccessibility();
  HeardAccessibility(const HeardAccessibility&) = delete;
  HeardAccessibility& operator=(const HeardAccessibility&) = delete;

  const QList<Heard>& events() const { return _events; }
  // How many events of `type` were about `object`.
  int count(QAccessible::Event type, const QObject* object) const;

 private:
  QList<Heard> _events;
};

}  // namespace qvtest
