#include "features/settings/settings_routes.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "api/api.h"
#include "features/home/privacy_sheet.h"
#include "features/meeting/detail_screen.h"
#include "features/meeting/glossary_sheet.h"
#include "features/people/people_screen.h"
#include "l10n/l10n.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"
#include "ui/navigator.h"

namespace {

std::function<void()> g_signedOut;

}  // namespace

QCoro::Task<> openMeetingDetail(Navigator* navigator, QString meetingId) {
  co_await openDetailScreen(navigator, std::move(meetingId));
}

QCoro::Task<> openPeople(Navigator* navigator) { co_await openPeopleScreen(navigator); }

QCoro::Task<> openGlossary(QWidget* anchor, QStringList terms) { co_await showGlossarySheet(anchor, std::move(terms)); }

QCoro::Task<> openPrivacy(QWidget* anchor) { co_await showPrivacySheet(anchor); }

// Until the application's share sheet exists, a file is shared by saving a copy where the user
// chooses (the system's save dialog); cancelling it shares nothing and is no failure.
std::function<QCoro::Task<>(QWidget*, ShareRequest)> shareFiles = [](QWidget* anchor,
                                                                     ShareRequest request) -> QCoro::Task<> {
  // The page may close while a dialog is open: a copy already asked for is still saved, and no
  // further dialog opens for it.
  QPointer<QWidget> page = anchor;
  for (const QString& file : request.files) {
    if (!page) co_return;
    const QString suggested =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QFileInfo(file).fileName());
    const QString target = co_await ui::chooseFileToSave(page, request.subject, suggested);
    if (target.isEmpty()) co_return;
    if (!Share::instance().saveCopy(file, target)) throw ApiException(systemL10n()->couldNotShare());
  }
  co_return;
};

void setSignedOutHandler(std::function<void()> handler) { g_signedOut = std::move(handler); }

void reportSignedOut() {
  if (g_signedOut) g_signedOut();
}
