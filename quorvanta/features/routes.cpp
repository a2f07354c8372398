#include "features/routes.h"

#include <QObject>
#include <QWidget>

#include <stdexcept>

namespace {

// The table as a child object of the widget it is installed on.
class RouteTable : public QObject {
 public:
  RouteTable(QWidget* holder, Routes routes) : QObject(holder), routes(std::move(routes)) {
    setObjectName(QStringLiteral("routes"));
  }
  Routes routes;
};

RouteTable* tableOn(const QWidget* widget) {
  for (QObject* child : widget->children())
    if (auto* table = dynamic_cast<RouteTable*>(child)) return table;
  return nullptr;
}

}  // namespace

const Routes& Routes::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (const RouteTable* table = tableOn(w)) return table->routes;
  throw std::logic_error("no route table is installed on the window of this widget");
}

void Routes::install(QWidget* holder, Routes routes) {
  if (RouteTable* table = tableOn(holder)) {
    table->routes = std::move(routes);
    return;
  }
  new RouteTable(holder, std::move(routes));
}
