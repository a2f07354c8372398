#include "features/meeting/share/share_sheet.h"

#include <QWidget>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/detail_host.h"
#include "features/meeting/share/email_sheet.h"
#include "features/meeting/share/export_actions.h"
#include "features/meeting/share/whatsapp_sheet.h"
#include "features/routes.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"

namespace {

// The ways the share sheet offers.
enum class ShareWay { Whatsapp, Team, Pdf, Docx, Md, Link, Redacted, Email, Followup };

using Share = decltype(Routes::share);

// Bound to the window, which outlives the meeting screen: the draft goes to the chooser and its
// messages are told there even when the page has closed, and nothing of it runs on once the
// window has gone.
BoundTask<> draftFollowup(QWidget* window, Api& api, Share share, QString meetingId) {
  const auto t = l10n(window);
  ui::showMessage(window, t->drafting(), {}, {}, 2000);
  const auto draft = co_await attempt<std::exception>(api.minutes().followupDraft(meetingId));
  if (draft) {
    const ShareRequest request{draft->body, {}, draft->subject.value_or(t->followUpFallbackSubject())};
    if (co_await attempt<std::exception>(share(window, request))) co_return;
  }
  ui::showMessage(window, t->couldNotDraft());
}

// Bound to the meeting's page: a way picked after it has gone leads nowhere.
BoundTask<> openShareSheetOn(QWidget* page, DetailHost* host) {
  const auto t = l10n(page);
  const std::optional<ShareWay> picked = co_await ui::pickAction<ShareWay>(
      page,
      {{ui::Icon::Chat, t->shareWhatsappTitle(), t->shareWhatsappSubtitle(), ShareWay::Whatsapp},
       {ui::Icon::Groups, t->shareToTeamTitle(), t->shareToTeamSubtitle(), ShareWay::Team},
       {ui::Icon::Document, t->sharePdfTitle(), QString(), ShareWay::Pdf},
       {ui::Icon::Edit, t->shareWordTitle(), t->shareWordSubtitle(), ShareWay::Docx},
       {ui::Icon::Checklist, t->shareMdTitle(), t->shareMdSubtitle(), ShareWay::Md},
       {ui::Icon::Person, t->shareUserTitle(), t->shareUserSubtitle(), ShareWay::Link},
       {ui::Icon::Pin, t->shareRedactedTitle(), t->shareRedactedSubtitle(), ShareWay::Redacted},
       {ui::Icon::Mail, t->emailAttendeesTitle(), t->emailAttendeesSubtitle(), ShareWay::Email},
       {ui::Icon::Share, t->followupDraftTitle(), t->followupDraftSubtitle(), ShareWay::Followup}},
      ui::ActionSheetTop::named(t->share()));
  if (!picked) co_return;
  // The sheet has closed; the row's action runs on its own.
  switch (*picked) {
    case ShareWay::Whatsapp: spawn(shareWhatsappText(host)); break;
    case ShareWay::Team: spawn(shareToTeam(host)); break;
    case ShareWay::Pdf: spawn(sharePdf(host)); break;
    case ShareWay::Docx: spawn(shareDocx(host)); break;
    case ShareWay::Md: spawn(shareMd(host)); break;
    case ShareWay::Link: spawn(shareLink(host, false)); break;
    case ShareWay::Redacted: spawn(shareLink(host, true)); break;
    case ShareWay::Email: spawn(emailAttendees(host)); break;
    case ShareWay::Followup: spawn(followupDraft(host)); break;
  }
}

// Bound to the meeting's page, whose messages tell how it went.
BoundTask<> shareToTeamOn(QWidget* page, DetailHost* host) {
  const QString meetingId = host->meetingId();
  const auto t = l10n(page);
  Api& api = *AppContext::of(page).api;
  const auto teams = co_await attempt<std::exception>(api.teams().listTeams());
  if (!teams) {
    ui::showMessage(page, t->couldNotLoadTeams());
    co_return;
  }
  if (teams->isEmpty()) {
    ui::showMessage(page, t->createTeamFirst());
    co_return;
  }
  QList<ui::SheetAction<QString>> rows;  // the teams' ids
  for (const qv::Team& team : *teams)
    rows.append({ui::Icon::Groups, team.name.value_or(t->teamFallback()), t->nMembers(team.memberCount), team.id});
  const auto teamId = co_await ui::pickAction(page, rows, {t->shareToWhichTeam()});
  if (!teamId) co_return;
  const auto shared = co_await attempt<std::exception>(api.teams().shareMeetingToTeam(*teamId, meetingId));
  ui::showMessage(page, shared ? t->sharedToTeam() : errorText(shared.error()));
}

}  // namespace

QCoro::Task<> openShareSheet(DetailHost* host) { return openShareSheetOn(host->page(), host); }

QCoro::Task<> followupDraft(DetailHost* host) {
  // Taken from the page now: the draft goes to the share chooser even when the page has closed.
  QWidget* page = host->page();
  return draftFollowup(page->window(), *AppContext::of(page).api, Routes::of(page).share, host->meetingId());
}

QCoro::Task<> shareToTeam(DetailHost* host) { return shareToTeamOn(host->page(), host); }
