#pragma once
// The application's shared services as a screen takes them (the service client, the window's
// recording session, notifications, sharing, the local store, deep links, the logo's file picker):
// one context, filled by the composition root (app/shipped_context.cpp) and installed on the
// window beside the route table (features/routes.h); a feature finds it from any of its widgets
// with AppContext::of, as it finds its routes, or is handed what it needs by the screen that made
// it. Tests install a context of their own on their window.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class Api;
class DeepLinks;
class LocalStore;
class Notifications;
class QWidget;
class RecordingSession;
class Share;

struct AppContext {
  // Chooses one image file: its path, or none when cancelled.
  using PickImageFile = std::function<QCoro::Task<std::optional<QString>>(QWidget* parent)>;

  // The service client: the one session and a client per domain (api/api.h).
  Api* api = nullptr;
  // What the window knows about recording beyond one page (features/recording/recording_session.h).
  // A page or an upload that took it keeps it, so an upload that a page left running may still end
  // after the window has closed.
  std::shared_ptr<RecordingSession> recording;
  // Reminders and notifications (platform/notifications.h).
  Notifications* notifications = nullptr;
  // Sharing a text or files: the clipboard, a saved copy, the mail program (platform/share.h).
  Share* share = nullptr;
  // The meetings kept on this computer only (store/local_store.h).
  LocalStore* localStore = nullptr;
  // The deep links that reach the program (platform/deep_links.h).
  DeepLinks* deepLinks = nullptr;
  // The picker for the letterhead's logo; the system's file dialog unless replaced.
  PickImageFile pickLogoFile = systemImagePicker();

  // The context the running application installs (app/shipped_context.cpp): the process's service
  // client, notifications, sharing, local store and deep links, a fresh recording session, the
  // system's picker. A test starts from it and replaces what it watches.
  static AppContext shipped();
  // The system's file dialog for one PNG, JPEG or WebP file.
  static PickImageFile systemImagePicker();

  // The context installed on `widget` or the nearest of its parents; for a widget outside every
  // window that has one (a page not yet placed, a sheet shown without a parent), the context on
  // the application's window (features/installed.h). Where no window has a context at all (a test
  // that installs none) this says so on the error log and answers a stand-in that every such
  // widget shares (the shipped services and a recording session of its own), so the page
  // at hand goes on working.
  static const AppContext& of(const QWidget* widget);
  // Installs `context` on `holder`, for it and every widget inside it (one installed further in
  // takes precedence); it lives as long as `holder`. Installing again replaces the context. While
  // it is installed, every change of the account signed in to its service client (a sign-in
  // wherever it happens, a sign-out, a deletion, a refused token replaced) reaches its
  // notifications at once.
  static void install(QWidget* holder, AppContext context);
};
