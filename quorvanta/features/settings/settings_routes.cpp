/*
 * Passes requests to open other features' screens and sheets on to those features, and holds two
 * callbacks that are installed from outside. The opening functions finish when the call they await
 * does. Both callbacks are file-wide and may be unset, so they are tested before use.
 */
#include "features/settings/settings_routes.h"

#include <QPointer>
#include <QVBoxLayout>

#include "api/api.h"
#include "features/settings/privacy_sheet.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/edit/glossary_sheet.h"
#include "features/people/people_screen.h"
#include "features/share/share_chooser_sheet.h"
#include "l10n/l10n.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"
#include "ui/navigator.h"

namespace {

std::function<void()> g_signedOut;
DraftSender g_draftSender;

}  // namespace

QCoro::Task<> openMeetingDetail(Navigator* navigator, QString meetingId) {
  co_await openDetailScreen(navigator, std::move(meetingId));
}

QCoro::Task<> openPeople(Navigator* navigator) { co_await openPeopleScreen(navigator); }

QCoro::Task<> openGlossary(QWidget* anchor, QStringList terms) { co_await showGlossarySheet(anchor, std::move(terms)); }

QCoro::Task<> openPrivacy(QWidget* anchor) { co_await showPrivacySheet(anchor); }

std::function<QCoro::Task<>(QWidget*, ShareRequest)> shareFiles = [](QWidget* anchor,
                                                                     ShareRequest request) -> QCoro::Task<> {
  co_await openShareChooser(anchor, std::move(request));
};

// A later handler replaces the earlier one, and an empty one makes reportSignedOut() do nothing.
void setSignedOutHandler(std::function<void()> handler) { g_signedOut = std::move(handler); }

void reportSignedOut() {
  if (g_signedOut) g_signedOut();
}

void setDraftSender(DraftSender sender) { g_draftSender = std::move(sender); }

QCoro::Task<bool> sendDrafts(QWidget* anchor, QStringList drafts) {
  // Without a sender an empty list counts as delivered, but one waiting draft gives false.
  if (!g_draftSender) co_return drafts.isEmpty();
  co_return co_await g_draftSender(anchor, std::move(drafts));
}
