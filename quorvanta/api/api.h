#pragma once
// The one client of the Quorvanta web service. Every request goes through the one JSON transport or
// the upload and download paths beside it; all of them share the network guard, the single
// recovery from a rejected token and one family of errors, `ApiError` (core/api_error.h).
//
// Safety rules kept here for every operation:
// - every value inserted into a request path is percent-encoded as one path segment, and every
//   query value is percent-encoded;
// - no bearer token this installation has held appears in an error text or a client event, and
//   nothing here logs a request address.

#include "api/errors.h"
#include "api/models/account_profile.h"
#include "api/models/folder.h"
#include "api/models/home_tip.h"
#include "api/models/meeting.h"
#include "api/models/meeting_answers.h"
#include "api/models/meeting_template.h"
#include "api/models/person.h"
#include "api/models/self_space.h"
#include "api/models/task.h"
#include "api/models/team.h"
#include "api/models/usage_stats.h"
#include "core/json_util.h"
#include "platform/credential_store.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The computer's IANA time-zone name, once the start-up query has found it (none until then).
// Authenticated JSON requests carry it as "X-Timezone" while it is known.
extern std::optional<QString> deviceTimeZone;

// Percent-encodes a value as one path segment / one query value (a blank as %20, "/" as %2F).
QString encodePathSegment(const QString& value);
QString encodeQueryValue(const QString& value);

// The settings of the account (PATCH /api/me): a key is sent only when its value is given.
struct AccountUpdate {
  std::optional<QString> preferredLanguage;
  std::optional<bool> readyEmailOptOut;
  std::optional<bool> wipeAudioAfterProcessing;
  std::optional<bool> localOnlyMeetings;
  std::optional<QString> brandLine;
  std::optional<QString> fontSize;
  std::optional<QString> brandName;   // an empty text clears it (sent as null)
  std::optional<QString> brandColor;  // an empty text clears it (sent as null)
};

// Called with (bytes sent so far, total bytes) for every chunk of an upload's body.
using UploadProgress = std::function<void(qint64 sent, qint64 total)>;

// The optional fields of a recording upload.
struct UploadFields {
  QStringList extraParts;  // further segment files, in order
  std::optional<int> durationSec;
  std::optional<QDateTime> startedAt;
  std::optional<QString> parentId;
  std::optional<QString> title;         // trimmed; left out when blank
  std::optional<QString> templateName;  // the form field "template"
  bool consentNoted = false;
  std::optional<QString> teamId;  // left out when empty
  QList<int> marks;               // left out when empty
};

// The name of an export file from the answer's Content-Disposition; "quorvanta-export.zip" when
// there is none or it is not a plain file name (".", "..", a slash, a backslash, a colon or a
// control character). Long names are shortened, keeping their extension.
QString exportFileName(const std::optional<QByteArray>& contentDisposition);

// The client's own request and answer types (api/transport.h).
struct SendOptions;
struct HttpRequest;
struct HttpAnswer;

class Api : public QObject {
 public:
  // The one process-wide instance, made at its first use.
  static Api& instance();

  // ---- state -----------------------------------------------------------------------------
  std::optional<QString> token;   // the bearer token (kept in the protected credential store)
  bool recovering = false;        // a token recovery is running
  std::optional<HomeTip> tip;     // the tip of the last meeting list
  QList<HomeTip> tips;            // the tips of the last meeting list
  std::optional<QString> userId;  // the account's user id

  // ---- configuration ------------------------------------------------------------------------
  // The service's origin (scheme, host, port; no trailing slash). Defaults to the build setting.
  QString baseUrl() const { return _baseUrl; }
  void setBaseUrl(const QString& origin);
  // The protected store of the token (QtKeychain unless replaced, e.g. by an in-memory store).
  CredentialStore& credentialStore();
  void setCredentialStore(std::unique_ptr<CredentialStore> store);
  // Back to a fresh client: no token, no tips, no recovery or registration in flight, no memory of
  // client events sent, the transfer limits at their defaults. The base address, the credential
  // store and the memory of tokens held (for redaction) stay.
  void resetState();
  // Milliseconds of a monotonic clock, used to space client events; replaceable in tests.
  std::function<qint64()> clockMs;

  // ---- client events -------------------------------------------------------------------------
  // Sends a client event without waiting; never fails. The same kind and message are sent at
  // most once a minute, at most kClientEventsPerMinute events go out per minute, and a failure
  // while reporting is never reported itself.
  void reportClientEvent(QString kind, QString message, QJsonObject context = {});
  static constexpr int kClientEventsPerMinute = 20;

  // ---- identity and account ------------------------------------------------------------------
  // Restores the identity, registering the device when no token is stored. Concurrent calls share
  // one registration in flight.
  QCoro::Task<> init();
  QCoro::Task<AccountProfile> getMe();
  QCoro::Task<> updateMe(AccountUpdate update = {});
  QCoro::Task<> otpRequest(QString email);
  QCoro::Task<QJsonObject> otpVerify(QString email, QString code);
  QCoro::Task<QJsonObject> authGoogle(QString idToken);
  QCoro::Task<QJsonObject> signOut();
  QCoro::Task<> deleteAccount();

  // ---- meetings -----------------------------------------------------------------------------
  QCoro::Task<QList<MeetingSummary>> listMeetings();
  QCoro::Task<Meeting> getMeeting(QString id);
  QCoro::Task<> patchMeeting(QString id, std::optional<QJsonObject> speakerNames = std::nullopt,
                             std::optional<bool> bookmarked = std::nullopt);
  QCoro::Task<> moveMeeting(QString id, std::optional<QString> folderId);
  QCoro::Task<> dismissFolderSuggestion(QString id);
  QCoro::Task<> deleteMeeting(QString id);
  QCoro::Task<> retryMeeting(QString id);
  QCoro::Task<> purgeCloud(QString id);
  QCoro::Task<> deleteAudio(QString id);
  QCoro::Task<MeetingTranslation> translateMeeting(QString id, QString language);
  QCoro::Task<Vibe> getVibe(QString id);
  QCoro::Task<MeetingAnswer> askMeeting(QString id, QString question);
  QCoro::Task<QList<TalkShare>> getInsights(QString id);
  QCoro::Task<FollowupDraft> followupDraft(QString id);
  QCoro::Task<QStringList> emailMinutes(QString id);
  QCoro::Task<ShareLink> createShareLink(QString id, std::optional<int> expiresInDays, bool redact);
  QCoro::Task<> editSegment(QString id, int index, std::optional<QString> text = std::nullopt,
                            std::optional<QString> speaker = std::nullopt);
  QCoro::Task<Minutes> patchMinutes(QString id, QJsonObject minutes);
  QCoro::Task<> updateMinutesItem(QString id, QString kind, int idx, std::optional<QString> text = std::nullopt,
                                  bool remove = false);
  QCoro::Task<QList<TermVariant>> suggestTermVariants(QString id, QString term);
  QCoro::Task<TermReplacement> replaceTermEverywhere(QString id, QString from, QString to);
  QCoro::Task<QList<QJsonObject>> listParticipants(QString id);
  QCoro::Task<> addParticipant(QString id, std::optional<QString> name, std::optional<QString> personId);
  QCoro::Task<> removeParticipant(QString id, QString personId);
  QCoro::Task<> setTaskDue(QString id, int idx, std::optional<QDate> due);
  QCoro::Task<> setTaskDone(QString id, int idx, bool done);

  // ---- account extras, across meetings, folders, people, teams, shares ------------------------------
  // Multipart upload of the letterhead logo; its connection failures reach the caller as they are.
  QCoro::Task<> uploadBrandLogo(QString imagePath);
  QCoro::Task<> deleteBrandLogo();
  QCoro::Task<QStringList> brandSiteColors(QString siteAddress);
  QCoro::Task<QStringList> setGlossary(QStringList terms);
  QCoro::Task<UsageStats> getStats();
  void campaignTap(QString campaign);  // not awaited; outcome ignored
  QCoro::Task<AccountAnswer> ask(QString question);
  QCoro::Task<QList<SearchHit>> search(QString query);
  QCoro::Task<QList<Task>> getTasks();
  QCoro::Task<SelfSpace> getSelf();
  QCoro::Task<> setSelfPin(QString meetingId, QString list, int idx, QString text, bool on);
  QCoro::Task<PrepBriefs> prepBriefs(QStringList titles);
  QCoro::Task<QList<MeetingTemplate>> getTemplates();
  QCoro::Task<QList<Folder>> listFolders();
  QCoro::Task<Folder> createFolder(QString name);
  QCoro::Task<> renameFolder(QString id, QString name);
  QCoro::Task<> deleteFolder(QString id);
  QCoro::Task<QList<Person>> listPeople(QString filter = {});
  QCoro::Task<PersonOverview> getPersonOverview(QString id);
  // None on success; on a 409 the conflicting person's id (empty when the answer names none).
  QCoro::Task<std::optional<QString>> patchPerson(QString id, std::optional<QString> name = std::nullopt,
                                                  std::optional<QString> email = std::nullopt, bool clearEmail = false);
  QCoro::Task<> mergePerson(QString id, QString into);
  QCoro::Task<QList<Team>> listTeams();
  QCoro::Task<Team> createTeam(QString name);
  QCoro::Task<Team> joinTeam(QString code);
  QCoro::Task<Team> getTeam(QString id);
  QCoro::Task<> deleteTeam(QString id);
  QCoro::Task<> leaveTeam(QString id);
  QCoro::Task<QList<TeamTask>> getTeamTasks(QString id);
  QCoro::Task<> shareMeetingToTeam(QString teamId, QString meetingId);
  QCoro::Task<Meeting> getTeamMeeting(QString teamId, QString meetingId);
  QCoro::Task<> unshareTeamMeeting(QString teamId, QString meetingId);
  QCoro::Task<SharePreview> getSharePreview(QString shareToken);
  QCoro::Task<QString> importShare(QString shareToken);

  // ---- recording upload -------------------------------------------------------------------------
  // Sends the recording's files and fields in one multipart request streamed from disk. Returns
  // the new meeting's id. An answer of 200 that names no meeting (not JSON, empty, cut short) is
  // an ApiException with that status: nothing shows the service kept the recording.
  QCoro::Task<QString> uploadMeeting(QString audioPath, UploadProgress onProgress,
                                     std::optional<QString> outputLanguage, std::optional<QString> tier,
                                     UploadFields fields = {});
  // Limits: the recording upload and the logo upload wait this long for the answer's head.
  static constexpr std::chrono::milliseconds kUploadHeadTimeout{std::chrono::seconds(600)};
  static constexpr std::chrono::milliseconds kLogoHeadTimeout{std::chrono::seconds(90)};
  std::chrono::milliseconds uploadHeadTimeout{kUploadHeadTimeout};
  std::chrono::milliseconds logoHeadTimeout{kLogoHeadTimeout};

  // ---- downloads ---------------------------------------------------------------------------------
  // Each returns the path of the file written into the download folder.
  QCoro::Task<QString> downloadPdf(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                   std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadDocx(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                    std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadMd(QString meetingId, QString title, std::optional<QString> language = std::nullopt,
                                  std::optional<QString> sections = std::nullopt);
  QCoro::Task<QString> downloadTaskIcs(QString meetingId, int idx, QString taskText);
  QCoro::Task<QString> downloadPdfZip(QStringList meetingIds);
  QCoro::Task<QString> downloadExport();
  // The address of a meeting's audio for the player (the token in the query); no request.
  QString audioUrl(QString meetingId) const;
  static constexpr std::chrono::milliseconds kMeetingFileTimeout{std::chrono::seconds(90)};
  static constexpr std::chrono::milliseconds kExportTimeout{std::chrono::seconds(180)};
  std::chrono::milliseconds meetingFileTimeout{kMeetingFileTimeout};
  std::chrono::milliseconds exportTimeout{kExportTimeout};
  // The folder downloads are written to (the app's private exports folder, exportsDir(), unless
  // replaced). Downloaded files are readable by the user only.
  QString downloadFolder;

  // The largest answer read into memory (JSON answers and error bodies); a larger one fails.
  static constexpr qint64 kMaxAnswerBytes = qint64(64) << 20;

 private:
  friend class ApiTestPeer;
  Api();

  // ---- transport (transport.cpp) --------------------------------------------------------------
  // One JSON request: the decoded value of a 200 answer (Undefined for an empty or non-JSON
  // body); ApiException otherwise. `method` must be GET, POST, PUT, PATCH or DELETE. A 200 answer
  // larger than kMaxAnswerBytes is a JsonTypeError.
  QCoro::Task<QJsonValue> _send(QString method, QString path, SendOptions options);
  // One operation over _send, naming the request for its failure.
  QCoro::Task<QJsonValue> _op(QString method, QString path, std::optional<json::OrderedObject> body, Request request,
                              std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // A DELETE as _op; what the service no longer has (404) counts as deleted.
  QCoro::Task<> _deleteUnlessGone(QString path, Request request);
  // Runs one attempt and turns a connectivity failure into an ApiException of kind network.
  QCoro::Task<HttpAnswer> _guardNet(std::function<QCoro::Task<HttpAnswer>()> attempt);
  // The one recovery from a rejected token: true when a new token was obtained.
  QCoro::Task<bool> _recoverAuth();
  // After a 401 to a request that went out with `sent` (none: before the token was read): whether
  // to send it again. Only a refusal of the token held now is a lost identity, recovered by
  // _recoverAuth; a request that went out before the stored token was read (an early client
  // event) reads it now, and one whose token was replaced meanwhile goes again with the new one.
  QCoro::Task<bool> _afterRefusal(std::optional<QString> sent);
  // Sends one request and reads its whole answer within the time-out (into memory, or into a file
  // as it arrives); ConnectivityError when no complete answer arrives.
  QCoro::Task<HttpAnswer> _exchange(HttpRequest request);
  QCoro::Task<HttpAnswer> _jsonAttempt(QString method, QString path, std::optional<json::OrderedObject> body,
                                       std::chrono::milliseconds timeout, bool withAuth);
  // The headers of an authenticated request; none without a token.
  QList<QPair<QByteArray, QByteArray>> _auth() const;
  // Makes `value` the current token and remembers it for redaction.
  void _holdToken(std::optional<QString> value);
  // Replaces every occurrence of a token held during this run by a placeholder.
  QString _redact(QString text) const;
  QCoro::Task<> _sendClientEvent(QString kind, QString message, QJsonObject context);

  // ---- identity (account.cpp) -----------------------------------------------------------------
  // A new device id: the time in microseconds in base 36, then 10 random base-36 characters.
  static QString _freshDeviceId();
  QCoro::Task<> _register();
  // Makes the grant ({"token", "user_id"?}) the current identity and returns it.
  QCoro::Task<QJsonObject> _adoptIdentity(QJsonValue grant);

  // ---- multipart (multipart.cpp) --------------------------------------------------------------
  // Sends a prepared multipart body; the limit covers the time until the answer's head.
  QCoro::Task<HttpAnswer> _sendMultipart(QString path, std::shared_ptr<QIODevice> body, QByteArray contentType,
                                         qint64 contentLength, std::chrono::milliseconds headTimeout);

  // ---- downloads (downloads.cpp) --------------------------------------------------------------
  // A meeting file: GET with the token in the query, one recovery after a 401, the whole answer
  // within the limit, written into the file under the file name as it arrives.
  QCoro::Task<QString> _download(QString path, std::optional<QString> language, QString fileName, Request request,
                                 std::optional<QString> sections = std::nullopt);
  // A GET of a token-carrying address with one recovery after a 401; the address is rebuilt
  // (with the current token) for each attempt. A 200 answer is written into the download folder,
  // as it arrives, under the name chosen from its Content-Disposition; other answers are kept in
  // memory.
  QCoro::Task<HttpAnswer> _fetchToFile(std::function<QString()> pathWithToken, std::chrono::milliseconds timeout,
                                       std::function<QString(const QByteArray& contentDisposition)> fileName);
  QString _tokenQuery() const;
  // A file name made from a title: ASCII letters, digits, "_", "-" and blank runs as "-";
  // "quorvanta" when nothing is left; at most kSafeNameMax characters.
  static QString _safeName(QString title);
  static constexpr int kSafeNameMax = 80;

  // The registration in flight, shared by init calls (account.cpp).
  struct Registration;
  std::shared_ptr<Registration> _registration;
  QString _baseUrl;
  std::unique_ptr<CredentialStore> _store;
  QNetworkAccessManager* _network = nullptr;
  QSet<QString> _heldTokens;            // every token held during this run, for redaction
  QHash<QString, qint64> _eventSentAt;  // kind + message → when last sent
  QList<qint64> _eventTimes;            // send times within the last minute
  int _reporting = 0;                   // depth of client-event reporting in progress
};
