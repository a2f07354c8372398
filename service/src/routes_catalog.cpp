// What the service offers without an account: the meeting templates and the latest desktop
// version.
#include "impl.h"

namespace quorvanta::service {

namespace {
void listTemplates(ServiceCore&, Ctx& c) {
  json list = json::array();
  // The list type is spelled out because auto cannot deduce one from nested braces. Clients
  // receive the templates in this order.
  for (auto [id, label] : std::initializer_list<std::pair<const char*, const char*>>{{"sales_call", "Sales call"},
                                                                                     {"one_on_one", "One-on-one"},
                                                                                     {"standup", "Stand-up"},
                                                                                     {"client_update", "Client update"},
                                                                                     {"site_visit", "Site visit"},
                                                                                     {"interview", "Interview"}})
    list.push_back({{"id", id}, {"label", label}});
  c.reply(json{{"templates", list}});
}

void latestDesktopVersion(ServiceCore& s, Ctx& c) {
  // The inner double braces matter: with single ones, "url" and its value would become an array of
  // two texts instead of an object. Both values are read from the options at each request.
  c.reply(json{{"version", s.opts.latestVersion}, {"windows", {{"url", s.opts.latestWindowsUrl}}}});
}
}  // namespace

void addCatalogRoutes(ServiceCore& s) {
  // Neither handler uses the caller's identity, so both routes are open without a token.
  s.addRoute("GET", "/api/templates", Auth::None, listTemplates);
  s.addRoute("GET", "/api/desktop/latest", Auth::None, latestDesktopVersion);
}

}  // namespace quorvanta::service
