#pragma once
// Outside requests to open something: "quorvanta:" links (record a meeting or a note to self, add
// a meeting someone shared), the routes of tapped notifications and tip cards, and the launcher
// shortcuts. A tapped notification arrives from the notifier and opens its route; push messages
// deliver no taps on this platform and the launcher shortcuts have no native side: their wiring is
// kept so that a platform that has them only needs the native part.

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class HomeScreen;

// What a link asks for.
struct DeepLinkRequest {
  enum class Kind {
    None,        // not ours, an unknown host, or a share link without a token
    Record,      // a meeting
    RecordSelf,  // a note to self
    Share,       // add the shared meeting with `token`
    BadShare,    // a share link whose token is not a plain token
  };
  Kind kind = Kind::None;
  QString token;
  bool operator==(const DeepLinkRequest&) const = default;
};
// A share token is letters, digits, "_" and "-" only; anything else never reaches the service.
DeepLinkRequest parseDeepLink(const QString& link);

// What a tip card or a notification tap asks the home screen to open.
struct RoutePayload {
  enum class Route { None, Record, Tasks, Self, Team };
  Route route = Route::None;
  QString meetingId;  // a meeting to open instead of the route's screen (not for "record")
  QString teamId;     // the team whose page Team opens
  QString campaign;   // reported to the service as tapped, whatever else the payload asks
  bool operator==(const RoutePayload&) const = default;
};

// The route a tip, a notification or a reminder names: "record", "tasks" or "self"; anything
// else opens nothing.
RoutePayload::Route routeFromName(const QString& name);
// What a notification's route opens: one of those names, or "team/" and a team's id for that
// team's page (a team task's reminder).
RoutePayload routePayloadOf(const QString& name);

// Handles one link; never fails.
QCoro::Task<> onLink(HomeScreen* screen, QString link);
// Handles the links that came while the sign-in gate showed, one after another.
QCoro::Task<> drainQueuedLinks(HomeScreen* screen);
// Opens what a notification or tip names.
QCoro::Task<> routePush(HomeScreen* screen, RoutePayload payload);
// Closes every page above the home screen.
void closePagesAbove(HomeScreen* screen);
// Registers the launcher shortcuts ("record_meeting", "talk_to_self") and their handler.
QCoro::Task<> initQuickActions(HomeScreen* screen);

// Tapped push messages: the handler is kept; nothing delivers taps on this platform.
class Push {
 public:
  static void initTaps(std::function<void(RoutePayload)> handler);
  static const std::function<void(RoutePayload)>& tapHandler();
};
