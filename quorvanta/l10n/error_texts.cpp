/*
 * Picks the text a user reads for a failure by asking several sources in a fixed order and taking
 * the first that answers. The overloads funnel into two: the one taking an ApiError and a
 * catalogue walks that order, and the one taking plain text strips a prefix. An exception pointer
 * is rethrown to recover its type, and an exception is tested for being an ApiError, which decides
 * the route. No state is kept between calls.
 */
#include "l10n/error_texts.h"

#include "l10n/l10n.h"

namespace {

// The text of a request for one kind of failure, ahead of the service's own text.
std::optional<QString> textForKind(Request request, ErrorKind kind, const AppLocalizations& t) {
  // A tooMany failure of another request leaves this block without a text, fails the unauthorized
  // test below and yields none, so errorText moves on to its later sources.
  if (kind == ErrorKind::tooMany) {
    if (request == Request::requestCode) return t.tooManyCodes();
    if (request == Request::askAcrossMeetings) return t.tooManyQuestions();
    if (request == Request::exportAll) return t.justExportedWait();
  }
  // Unauthorized means a wrong code only while one is being verified. For loadTasks, say, it gives
  // nothing here, and the user reads the service's detail or couldNotLoadTasks.
  if (kind == ErrorKind::unauthorized && request == Request::verifyCode) return t.wrongCode();
  return std::nullopt;
}

// The request's own failure text.
QString requestText(Request request, const AppLocalizations& t) {
  // There is no default case, so a compiler that warns about unhandled enumerators can point out a
  // Request added without a text.
  switch (request) {
    case Request::unnamed: return t.somethingWentWrong();
    case Request::askAcrossMeetings: return t.couldNotAnswer();
    case Request::askMeeting: return t.couldNotAnswer();
    case Request::verifyCode: return t.signInFailed();
    case Request::add: return t.couldNotAddTryAgain();
    case Request::createFolder: return t.couldNotCreateFolder();
    case Request::createLink: return t.couldNotCreateLink();
    case Request::createTeam: return t.couldNotCreateTeam();
    case Request::deleteAccount: return t.couldNotDeleteAccount();
    case Request::deleteFolder: return t.couldNotDeleteFolder();
    case Request::deleteItem: return t.couldNotDeleteTryAgain();
    case Request::deleteRecording: return t.couldNotDeleteRecording();
    case Request::dismiss: return t.couldNotDismiss();
    case Request::downloadCalendarEvent: return t.couldNotBuildCalendarEvent();
    case Request::downloadDocx: return t.docNotReadyYet();
    case Request::downloadPdf: return t.pdfNotReadyYet();
    case Request::downloadPdfs: return t.couldNotPreparePdfs();
    case Request::downloadTranscript: return t.transcriptNotReadyYet();
    case Request::draftEmail: return t.couldNotDraftEmail();
    case Request::exportAll: return t.couldNotPrepareExport();
    case Request::getSuggestions: return t.couldNotGetSuggestions();
    case Request::importMeeting: return t.couldNotImportMeeting();
    case Request::joinTeam: return t.couldNotJoinTeam();
    case Request::leaveTeam: return t.couldNotLeaveTeam();
    case Request::loadAccount: return t.couldNotLoadAccount();
    case Request::loadBriefs: return t.couldNotLoadBriefs();
    case Request::loadFolders: return t.couldNotLoadFolders();
    case Request::loadInsights: return t.couldNotLoadInsights();
    case Request::loadMeeting: return t.couldNotLoadThisMeeting();
    case Request::loadMeetings: return t.couldNotLoadMeetings();
    case Request::loadParticipants: return t.couldNotLoadParticipants();
    case Request::loadPeople: return t.couldNotLoadPeople();
    case Request::loadPerson: return t.couldNotLoadPerson();
    case Request::loadSelf: return t.couldNotLoadSelf();
    case Request::loadStats: return t.couldNotLoadStats();
    case Request::loadTasks: return t.couldNotLoadTasks();
    case Request::loadTeam: return t.couldNotLoadThisTeam();
    case Request::loadTeamTasks: return t.couldNotLoadTeamTasks();
    case Request::loadTeams: return t.couldNotLoadTeams();
    case Request::loadTemplates: return t.couldNotLoadTemplates();
    case Request::merge: return t.couldNotMergeTryAgain();
    case Request::move: return t.couldNotMoveTryAgain();
    case Request::openShareLink: return t.shareLinkUnavailable();
    case Request::pin: return t.couldNotPin();
    case Request::readSite: return t.couldNotReadSite();
    case Request::readVibe: return t.couldNotReadVibe();
    case Request::registerDevice: return t.couldNotSetUpAccount();
    case Request::removeItem: return t.couldNotRemoveTryAgain();
    case Request::removeLogo: return t.couldNotRemoveLogo();
    case Request::renameFolder: return t.couldNotRenameFolder();
    case Request::replace: return t.couldNotReplaceTryAgain();
    // Shown only when the service gave no detail and the failure was neither tooMany nor network,
    // since errorText answers those earlier.
    case Request::requestCode: return t.emailLooksWrong();
    case Request::retry: return t.couldNotRetryTryAgain();
    case Request::save: return t.couldNotSaveTryAgain();
    case Request::saveDate: return t.couldNotSaveDate();
    case Request::saveFix: return t.couldNotSaveFix();
    case Request::saveSettings: return t.couldNotSaveSettings();
    case Request::saveTerms: return t.couldNotSaveTerms();
    case Request::search: return t.searchFailed();
    case Request::send: return t.couldNotSendTryAgain();
    case Request::share: return t.couldNotShare();
    case Request::signIn: return t.signInFailed();
    case Request::signOut: return t.signOutFailed();
    case Request::translate: return t.translationFailed();
    case Request::update: return t.couldNotUpdateTryAgain();
    case Request::updateTask: return t.couldNotUpdateTask();
    case Request::upload: return t.uploadFailedTryAgain();
    case Request::uploadLogo: return t.couldNotUploadLogo();
  }
  // Reached only by a value that matches no case above.
  return t.somethingWentWrong();
}

}  // namespace

QString errorText(const ApiError& error, const AppLocalizations& t) {
  // Comes before the detail, so that tooMany with requestCode reads tooManyCodes in the
  // catalogue's language even when the service sent words of its own.
  if (const std::optional<QString> own = textForKind(error.request, error.kind, t)) return *own;
  if (error.kind == ErrorKind::network) return t.networkError();
  // The service's words are passed on unchanged; the catalogue has no part in them.
  if (error.detail) return *error.detail;
  return requestText(error.request, t);
}

// The temporary catalogue lives until the end of this full expression, so the reference stays
// valid throughout the call.
QString errorText(const ApiError& error) { return errorText(error, *systemL10n()); }

QString errorText(const QString& text) {
  QString out = text;
  const int at = out.indexOf(QLatin1String("Exception: "));
  // 11 is the length of "Exception: " with its trailing space; change both together. Only the
  // first occurrence goes: "Exception: Exception: x" becomes "Exception: x".
  if (at >= 0) out.remove(at, 11);
  return out;
}

QString errorText(const std::exception& error) {
  // The dynamic type counts here: an ApiError caught as a plain std::exception still gets its
  // catalogue text.
  if (const auto* api = dynamic_cast<const ApiError*>(&error)) return errorText(*api);
  return errorText(QString::fromUtf8(error.what()));
}

QString errorText(const std::exception_ptr& error) {
  // std::rethrow_exception must not be given a null pointer, so null ends here with an empty text.
  if (!error) return errorText(QString());
  try {
    // Rethrowing is the way to reach the object behind the pointer; catching it by reference keeps
    // its dynamic type for the ApiError test.
    std::rethrow_exception(error);
  } catch (const std::exception& e) { return errorText(e); } catch (...) {
    // Something thrown that is not a std::exception has no what() to read.
    return errorText(QStringLiteral("Unknown error"));
  }
}
