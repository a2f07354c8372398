#include "features/routes.h"

#include <QObject>
#include <QWidget>

#include <stdexcept>
#include <string>
#include <type_traits>

#include "features/installed.h"

namespace {

const QString kTableName = QStringLiteral("qvRouteTable");

// The table as a child object of the widget it is installed on.
class RouteTable : public QObject {
 public:
  RouteTable(QWidget* holder, Routes routes) : QObject(holder), routes(std::move(routes)) { setObjectName(kTableName); }
  Routes routes;
};

// A route taken where no table is installed: the task fails with the fault, for its awaiter (or
// the handler of uncaught asynchronous errors) to see.
template <typename R>
QCoro::Task<R> noRoute(const char* route) {
  throw std::logic_error(std::string("no route table is installed for the route ") + route);
  if constexpr (std::is_void_v<R>)
    co_return;
  else
    co_return R{};
}

// What Routes::of answers where no window carries a table: every route fails loudly.
const Routes& missingTable() {
  static const Routes routes = [] {
    Routes r;  // the arguments are not looked at (the recorder's options are only declared here)
    r.openMeeting = [](auto&&...) { return noRoute<void>("openMeeting"); };
    r.openLocalMeeting = [](auto&&...) { return noRoute<void>("openLocalMeeting"); };
    r.openSettings = [](auto&&...) { return noRoute<void>("openSettings"); };
    r.openPeople = [](auto&&...) { return noRoute<void>("openPeople"); };
    r.openGlossary = [](auto&&...) { return noRoute<void>("openGlossary"); };
    r.record = [](auto&&...) { return noRoute<RecordingOutcome>("record"); };
    r.signIn = [](auto&&...) { return noRoute<void>("signIn"); };
    r.share = [](auto&&...) { return noRoute<void>("share"); };
    r.reviewAvailable = [](auto&&...) { return noRoute<bool>("reviewAvailable"); };
    r.requestReview = [](auto&&...) { return noRoute<void>("requestReview"); };
    r.signedOut = [] { qCritical("Quorvanta: no route table is installed for the route signedOut."); };
    r.sendDrafts = [](auto&&...) { return noRoute<bool>("sendDrafts"); };
    return r;
  }();
  return routes;
}

}  // namespace

const Routes& Routes::of(const QWidget* widget) {
  if (const auto* table = dynamic_cast<const RouteTable*>(findInstalled(widget, kTableName))) return table->routes;
  qCritical("Quorvanta: no window carries a route table for %s.", widget ? widget->metaObject()->className() : "null");
  return missingTable();
}

void Routes::install(QWidget* holder, Routes routes) {
  if (auto* table = dynamic_cast<RouteTable*>(installedOn(holder, kTableName))) {
    table->routes = std::move(routes);
    return;
  }
  new RouteTable(holder, std::move(routes));
}
