#include "features/settings/account_actions.h"

#include <QMenu>
#include <QPainter>
#include <QTextBoundaryFinder>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/auth/sign_in_sheet.h"
#include "features/recording/recording_screen.h"
#include "features/routes.h"
#include "features/settings/saved_recordings.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/credential_store.h"
#include "store/folders.h"
#include "store/unsent_recordings.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kAvatarSizeSmall = 32;  // the account's avatar in settings

QString firstGrapheme(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  const qsizetype end = finder.toNextBoundary();
  return end > 0 ? text.left(end) : text;
}

// Closes every page above the first one and tells the root gate the account is gone.
void leaveToFirstPage(QWidget* page) {
  // Taken before the pages close: `page` is one of them.
  const std::function<void()> signedOut = Routes::of(page).signedOut;
  if (Navigator* navigator = Navigator::of(page))
    while (navigator->pop()) {}
  signedOut();
}

// The account signed in with a provider: the service sends `auth_provider` as null (or leaves it
// out) for a device registered anonymously.
bool signedInAccount(const std::optional<qv::AccountProfile>& me) { return me && me->authProvider; }

// What becomes of the recordings not sent yet when the account changes.
enum class UnsentRecordings { Send, Keep };

// What becomes of them when the account is deleted: never sent into it.
enum class UnsentAtDeletion { Save, Delete };

// The identity signed in to `session` now, as it sends recordings.
RecordingSender sendingIdentity(const ServiceSession& session) {
  return RecordingSender{session.userId(), session.anonymous().value_or(false)};
}

// What becomes of the recordings of an account being deleted, once the service deleted it.
struct SettledAtDeletion {
  QStringList toDelete;     // deleted with the account
  QList<MovedFile> saved;   // in the folder the user chose; back among the unsent ones while the account stays
  QStringList savedDrafts;  // the main files of those saved: what was kept beside them goes with the account
};

// Asks what becomes of `drafts`, the recordings of the account being deleted that never reached the
// service, and moves them into the folder the user chooses. None when the deletion does not go on
// (the question or the folder picker was cancelled, or the recordings could not all be moved there:
// then none was).
BoundTask<std::optional<SettledAtDeletion>> settleBeforeDeletion(QWidget* page, QStringList drafts) {
  auto t = l10n(page);
  auto* dialog = new ui::ResultDialog<UnsentAtDeletion>(page);
  dialog->setTitle(t->unsentRecordingsTitle());
  dialog->setText(t->deleteAccountUnsentBody());
  dialog->addCancelButton(t->cancel());
  dialog->addButton(t->deleteRecordingsAction(), UnsentAtDeletion::Delete)
      ->setColors(QColor(), ui::Theme::scheme().error());
  dialog->addButton(t->saveRecordingsToFolder(), UnsentAtDeletion::Save, ui::Button::Variant::Filled)->setAccent(true);
  const std::optional<UnsentAtDeletion> answer = co_await dialog->exec();
  if (!answer) co_return std::nullopt;
  if (*answer == UnsentAtDeletion::Delete) co_return SettledAtDeletion{.toDelete = drafts};
  const QString folder = co_await ui::chooseFolder(page, t->chooseRecordingsFolder(), documentsDir());
  if (folder.isEmpty()) co_return std::nullopt;
  // Moved before the deletion is sent, so that a folder that does not take them all stops it.
  std::optional<QList<MovedFile>> moved = moveRecordingsInto(drafts, folder);
  if (!moved) {
    ui::showMessage(page, t->couldNotSaveRecordingsThere());
    co_return std::nullopt;
  }
  co_return SettledAtDeletion{.saved = std::move(*moved), .savedDrafts = drafts};
}

// How a deletion the user confirmed ended.
struct DeletionEnd {
  enum class Outcome {
    Deleted,      // the account is gone
    Stands,       // the account is still there: `failure` says why
    Unconfirmed,  // no answer came, and the service could not tell since whether it is gone
  };
  Outcome outcome = Outcome::Deleted;
  std::exception_ptr failure;
};

// The deletion the user confirmed, and what it means for the unsent recordings: it runs to its end
// even when the page has gone, so it does not bind to the page. While the account stays, those
// saved are unsent ones again; once it is gone, so are those chosen to go with it and what was kept
// beside those saved. When it cannot be told which, those saved stay in the folder the user chose
// and nothing is deleted.
QCoro::Task<DeletionEnd> deleteAccountSettling(Api& api, SettledAtDeletion unsent) {
  DeletionEnd end;
  try {
    // Once the service deleted the account the client is signed out, whether or not the new
    // registration that follows succeeds. One that answered too late is found out before this ends.
    co_await api.account().deleteAccount();
  } catch (const DeletionUnconfirmed&) {
    end.outcome = DeletionEnd::Outcome::Unconfirmed;
  } catch (const ApiError&) { end.failure = std::current_exception(); } catch (const CredentialStoreError&) {
    end.failure = std::current_exception();
  }
  if (end.outcome == DeletionEnd::Outcome::Unconfirmed) co_return end;
  // The client forgets its token only after the service deleted the account: without one, the
  // account is gone even though a later step failed.
  if (end.failure && api.session().token().has_value()) {
    putBack(unsent.saved);
    end.outcome = DeletionEnd::Outcome::Stands;
    co_return end;
  }
  for (const QString& draft : unsent.toDelete + unsent.savedDrafts) deleteRecordingFiles(draft);
  end.outcome = DeletionEnd::Outcome::Deleted;
  co_return end;
}

// What the user reads when the account stays: what failed, by its kind.
QString deletionFailureText(const std::exception_ptr& failure, const AppLocalizations& t) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiError& error) { return errorText(error, t); } catch (...) {
  }
  return t.deleteFailedTryAgain();
}

}  // namespace

QString avatarLetter(const qv::AccountProfile& me) {
  QString source;
  if (me.displayName)
    source = me.displayName->trimmed();
  else if (me.email)
    source = me.email->trimmed();
  if (source.isEmpty()) return QStringLiteral("?");
  return firstGrapheme(source).toUpper();
}

QString providerLabel(const QString& provider) {
  if (provider.isEmpty()) return provider;
  const QString first = firstGrapheme(provider);
  return first.toUpper() + provider.mid(first.size());
}

void SettingsScreen::_buildProfileTile() {
  auto t = l10n(this);
  auto* tile = new SettingsTile(ui::Icon::Person);
  _rows.insert(Row::Account, tile);
  _accountMenuButton = new ui::IconButton(ui::Icon::MoreVert, t->groupAccount());
  auto* menu = new QMenu(_accountMenuButton);
  QAction* signOut = menu->addAction(ui::literalText(t->signOutAction()));
  QAction* remove = menu->addAction(ui::literalText(t->deleteAccountAction()));
  connect(signOut, &QAction::triggered, this, [this] { spawn(_signOut()); });
  connect(remove, &QAction::triggered, this, [this] { spawn(_deleteAccount()); });
  connect(_accountMenuButton, &QAbstractButton::clicked, this,
          [this, menu] { ui::popupMenu(_accountMenuButton, menu->actions()); });
  tile->addTrailing(_accountMenuButton);
  connect(tile, &SettingsTile::clicked, this, [this] {
    if (!signedInAccount(_state.me)) spawn(_signIn());
  });
}

void SettingsScreen::_refreshProfileTile() {
  auto t = l10n(this);
  SettingsTile* tile = _rows[Row::Account];
  const bool signedIn = signedInAccount(_state.me);
  _accountMenuButton->setVisible(signedIn);
  tile->setActionable(!signedIn, _accountMenuButton);  // signed in, the menu button is the control
  tile->setChevron(!signedIn);
  if (!signedIn) {
    tile->setIcon(ui::Icon::Person);
    tile->setTitle(t->signInTitle());
    tile->setSubtitle(t->signInSubtitle());
    return;
  }
  const QColor accent = ui::Theme::scheme().accent();
  auto* avatar = new Disc(kAvatarSizeSmall, ui::withAlpha(accent, 0.15));
  avatar->setLetter(avatarLetter(*_state.me), accent);
  tile->setLeading(avatar);
  tile->setBusy(_state.deleting);
  tile->setTitle(_state.me->email.value_or(_state.me->displayName.value_or(t->signedInFallback())));
  tile->setSubtitle(t->signedInWith(providerLabel(_state.me->authProvider.value_or(QString()))));
}

BoundTask<> SettingsScreen::_signIn() {
  const bool signedIn = co_await showSignInSheet(this);
  if (!signedIn) co_return;
  co_await _load();
}

BoundTask<> SettingsScreen::_signOut() {
  const bool settled = co_await _settleUnsentRecordings();
  if (!settled) co_return;
  bool signedOut = true;
  try {
    co_await _api().account().signOut();
  } catch (const ApiError&) { signedOut = false; } catch (const CredentialStoreError&) {
    // The new identity could not be kept on this computer.
    signedOut = false;
  }
  if (!signedOut) {
    ui::showMessage(this, l10n(this)->signOutFailed());
    co_return;
  }
  leaveToFirstPage(this);
}

BoundTask<> SettingsScreen::_deleteAccount() {
  if (_state.deleting) co_return;
  auto t = l10n(this);
  const bool confirmed = co_await ui::confirm(this, t->deleteAccountTitle(), t->deleteAccountBody(), t->delete_(),
                                              t->cancel(), /*destructive=*/true);
  if (!confirmed) co_return;
  // From now on no recording starts on its way into the account being deleted.
  Api& api = _api();
  const std::shared_ptr<RecordingSession> recordings = AppContext::of(this).recording;
  const UploadsHeld held(recordings->uploads());
  if (!recordings->uploads().isEmpty()) {
    // One already on its way would arrive in the account and be deleted with it.
    ui::showMessage(this, t->deleteAccountWaitForUpload());
    co_return;
  }
  // The recordings that never reached the service are saved where the user chooses, or deleted.
  SettledAtDeletion unsent;
  if (const QStringList drafts = recordingsOf(pendingDrafts(draftsFolder()), sendingIdentity(api.session()));
      !drafts.isEmpty()) {
    std::optional<SettledAtDeletion> settled = co_await settleBeforeDeletion(this, drafts);
    if (!settled) co_return;
    unsent = std::move(*settled);
  }
  // New uploads stay held back until the deletion has ended, whether or not this page is there.
  const bool savedInFolder = !unsent.saved.isEmpty();
  _state.deleting = true;
  refresh();
  const DeletionEnd end = co_await deleteAccountSettling(api, std::move(unsent));
  _state.deleting = false;
  refresh();
  t = l10n(this);
  switch (end.outcome) {
    case DeletionEnd::Outcome::Deleted: leaveToFirstPage(this); break;
    case DeletionEnd::Outcome::Stands: ui::showMessage(this, deletionFailureText(end.failure, *t)); break;
    case DeletionEnd::Outcome::Unconfirmed:
      ui::showMessage(this, savedInFolder ? t->accountDeletionUnconfirmedSaved() : t->accountDeletionUnconfirmed());
      break;
  }
}

BoundTask<bool> SettingsScreen::_settleUnsentRecordings() {
  const ServiceSession& session = _api().session();
  const std::optional<QString> userId = session.userId();
  const QStringList drafts = recordingsOf(pendingDrafts(draftsFolder()), sendingIdentity(session));
  if (drafts.isEmpty()) co_return true;
  auto t = l10n(this);
  auto* dialog = new ui::ResultDialog<UnsentRecordings>(this);
  dialog->setTitle(t->unsentRecordingsTitle());
  dialog->setText(t->unsentRecordingsBody());
  dialog->addCancelButton(t->cancel());
  dialog->addButton(t->keepForLater(), UnsentRecordings::Keep);
  auto* send = dialog->addButton(t->sendNow(), UnsentRecordings::Send, ui::Button::Variant::Filled);
  send->setAccent(true);
  const std::optional<UnsentRecordings> answer = co_await dialog->exec();
  if (!answer) co_return false;
  if (*answer == UnsentRecordings::Keep) {
    // They wait for this account, named on their rows, until it signs in again.
    const QString email = _state.me ? _state.me->email.value_or(QString()) : QString();
    if (userId) claimRecordings(drafts, RecordingOwner{*userId, email});
    co_return true;
  }
  const bool sent = co_await Routes::of(this).sendDrafts(this, drafts);
  if (!sent) ui::showMessage(this, t->unsentRecordingsNotSent());
  co_return sent;
}

BoundTask<> SettingsScreen::_exportData() {
  if (_state.exporting) co_return;
  _state.exporting = true;
  refresh();
  try {
    const QString file = co_await _api().downloads().downloadExport();
    ShareRequest request{QString(), {file}, systemL10n()->myDataSubject()};
    co_await Routes::of(this).share(this, request);
  } catch (const ApiException& error) {
    ui::showMessage(this, errorText(error));
  } catch (const std::runtime_error& error) {
    ui::showMessage(this, errorText(error));
  }
  _state.exporting = false;
  refresh();
}
