#pragma once
// Outside requests to open something: "quorvanta:" links (record a meeting or a note to self, add
// a meeting someone shared), the routes of tapped notifications and tip cards, and the launcher
// shortcuts. A tapped notification arrives from the notifier and opens its route; push messages
// deliver no taps on this platform and the launcher shortcuts have no native side: their wiring is
// kept so that a platform that has them only needs the native part.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"

class Navigator;
class QWidget;
namespace engine {
class MethodChannel;
}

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

// Closes every page above the home screen that `screen` is.
void closePagesAbove(QWidget* screen);
// Opens the recorder from the home screen; true when it closed with a value (saved or discarded).
QCoro::Task<bool> recordFromHome(Navigator* navigator, bool selfMode);

// The outside requests of one home screen: it listens for links, notification taps and launcher
// shortcuts and opens what they ask on the screen's navigator, with their questions and messages
// over the screen. After what it opened closes, the screen reads its list again through `reload`.
// Everything it starts ends with the screen.
class HomeLinks : public QObject {
  Q_OBJECT

 public:
  // `queued`: the links that came while the sign-in gate showed.
  HomeLinks(QWidget* screen, QStringList queued, std::function<QCoro::Task<>()> reload);
  ~HomeLinks() override;

  const QStringList& queued() const { return _queued; }
  // From now on: the links that arrive; and the link that started the program, when none were queued.
  void listen();
  // Once the screen's first frame is up: the queued links one after another, the taps on
  // notifications and the one that started the program, and the launcher shortcuts.
  void start();

  // Handles one link; never fails.
  QCoro::Task<> open(QString link);
  // Opens what a notification or tip names.
  QCoro::Task<> route(RoutePayload payload);

 signals:
  // A route begins to open (a tip, a notification, a reminder).
  void routing(const RoutePayload& payload);

 private:
  BoundTask<> _open(QString link);
  BoundTask<> _openQueued();
  BoundTask<> _openInitialLink();
  BoundTask<> _openLaunchPayload();
  BoundTask<> _route(RoutePayload payload);
  // The recorder; the list is read again when it closed with a value, or always.
  BoundTask<> _record(bool selfMode, bool reloadAlways = false);
  // A link's recorder: the pages above home close first, unless a recorder runs (it is only brought forward).
  BoundTask<> _recordFromLink(bool selfMode);
  BoundTask<> _addSharedMeeting(QString token);
  void _initQuickActions();
  Navigator* _navigator() const;

  QWidget* _screen;
  QStringList _queued;
  std::function<QCoro::Task<>()> _reload;
  std::unique_ptr<engine::MethodChannel> _quickActions;
};

// Tapped push messages: the handler is kept; nothing delivers taps on this platform.
class Push {
 public:
  // The handler is called only while `owner` lives.
  static void initTaps(QObject* owner, std::function<void(RoutePayload)> handler);
  // Hands a tapped message to the handler, while its owner lives.
  static void deliver(RoutePayload payload);
};
