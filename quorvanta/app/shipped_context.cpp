// The application context as the program fills it: the process's services, which only the
// composition root reaches by name.

#include "features/app_context.h"

#include "api/api.h"
#include "features/recording_session.h"
#include "platform/deep_links.h"
#include "platform/notifications.h"
#include "platform/share.h"
#include "store/local_store.h"

AppContext AppContext::shipped() {
  AppContext context;
  context.api = &Api::instance();
  context.notifications = &Notifications::system();
  context.share = &Share::instance();
  context.localStore = &LocalStore::instance();
  context.deepLinks = DeepLinks::instance();
  context.recording = std::make_shared<RecordingSession>();
  return context;
}
