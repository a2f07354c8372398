#pragma once
// The one family of errors of a request to the service. An error says what kind of failure it was
// and which request failed; the service's own text rides along where the service gave one. The
// texts a user reads for them are chosen in one place, by errorText() (l10n/error_texts.h).

#include <QString>

#include <optional>
#include <stdexcept>

// What went wrong, as the program tells failures apart.
enum class ErrorKind {
  network,       // no answer arrived: no connection, a failed handshake, a time-out, an abort
  unauthorized,  // 401: the token, or a sign-in code, was not accepted
  forbidden,     // 403
  notFound,      // 404
  conflict,      // 409
  tooMany,       // 429: asked too often
  refused,       // any other 4xx: the service refused the request as it was sent
  server,        // 5xx: the service failed
  badAnswer,     // an answer of the wrong shape: another success status, a body that is not what
                 // its reader needs, an answer that is too large
  ownMeeting,    // a shared meeting that is the user's own: it is in their list already
};

// The kind of a failure for an answered status that is not a success.
ErrorKind errorKindOfStatus(int status);

// The request that failed, as the texts name it ("Could not load meetings").
enum class Request {
  unnamed,  // no text of its own: "Something went wrong"
  add,
  createFolder,
  createLink,
  createTeam,
  deleteAccount,
  deleteFolder,
  deleteItem,
  deleteRecording,
  dismiss,
  downloadCalendarEvent,
  downloadDocx,
  downloadPdf,
  downloadPdfs,
  downloadTranscript,
  draftEmail,
  exportAll,
  getSuggestions,
  importMeeting,
  joinTeam,
  leaveTeam,
  loadAccount,
  loadBriefs,
  loadFolders,
  loadInsights,
  loadMeeting,
  loadMeetings,
  loadParticipants,
  loadPeople,
  loadPerson,
  loadSelf,
  loadStats,
  loadTasks,
  loadTeam,
  loadTeamTasks,
  loadTeams,
  loadTemplates,
  merge,
  move,
  openShareLink,
  pin,
  readSite,
  readVibe,
  registerDevice,
  removeItem,
  removeLogo,
  renameFolder,
  replace,
  requestCode,
  retry,
  save,
  saveDate,
  saveFix,
  saveSettings,
  saveTerms,
  search,
  send,
  share,
  signIn,
  signOut,
  translate,
  update,
  updateTask,
  upload,
  uploadLogo,
  askAcrossMeetings,
  askMeeting,
  verifyCode,
};

// The base of every error of the service client and of the readers of its answers.
class ApiError : public std::runtime_error {
 public:
  ApiError(ErrorKind kind, Request request, std::optional<QString> detail, const std::string& what);

  ErrorKind kind;
  Request request;
  // The service's own text about the failure (its "error" value, addresses removed), or for an
  // answer of the wrong shape what was wrong with it; none when there is nothing to add.
  std::optional<QString> detail;
};

// The error raised when a JSON value does not have the shape that its reader needs
// (a missing required key, a list where a map is expected, ...).
class JsonTypeError : public ApiError {
 public:
  explicit JsonTypeError(const QString& message);
};

