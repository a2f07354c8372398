#pragma once
// The client of the Quorvanta web service: the one session (transport and identity) and one client
// per domain over it. The application's composition root hands the one instance to the screens in
// the window's application context; a screen takes the client of its domain from there
// (AppContext::of(this).api->meetings(), …).

#include "api/account.h"
#include "api/downloads.h"
#include "api/errors.h"
#include "api/folders.h"
#include "api/meetings.h"
#include "api/minutes.h"
#include "api/people.h"
#include "api/search.h"
#include "api/self_space.h"
#include "api/session.h"
#include "api/settings.h"
#include "api/share_links.h"
#include "api/tasks.h"
#include "api/teams.h"
#include "api/upload.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class Api {
 public:
  // The one process-wide instance, made at its first use.
  static Api& instance();

  ServiceSession& session() { return _session; }
  AccountClient& account() { return _account; }
  MeetingsClient& meetings() { return _meetings; }
  MinutesClient& minutes() { return _minutes; }
  TasksClient& tasks() { return _tasks; }
  TeamsClient& teams() { return _teams; }
  FoldersClient& folders() { return _folders; }
  PeopleClient& people() { return _people; }
  SearchClient& search() { return _search; }
  SelfClient& self() { return _self; }
  SharesClient& shares() { return _shares; }
  SettingsClient& settings() { return _settings; }
  UploadClient& upload() { return _upload; }
  DownloadsClient& downloads() { return _downloads; }

  // Back to a fresh client: the session's state reset (api/session.h) and the transfer limits at
  // their defaults.
  void resetState();

 private:
  Api() = default;

  ServiceSession _session;
  AccountClient _account{_session};
  MeetingsClient _meetings{_session};
  MinutesClient _minutes{_session};
  TasksClient _tasks{_session};
  TeamsClient _teams{_session};
  FoldersClient _folders{_session};
  PeopleClient _people{_session};
  SearchClient _search{_session};
  SelfClient _self{_session};
  SharesClient _shares{_session};
  SettingsClient _settings{_session};
  UploadClient _upload{_session};
  DownloadsClient _downloads{_session};
};
