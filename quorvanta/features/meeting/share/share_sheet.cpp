#include "features/meeting/share/share_sheet.h"

#include <QPointer>
#include <QWidget>

#include "api/api.h"
#include "core/async.h"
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

}  // namespace

QCoro::Task<> openShareSheet(DetailHost* host) {
  QPointer<QWidget> page = host->page();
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
  if (!picked || !mounted(page)) co_return;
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

QCoro::Task<> followupDraft(DetailHost* host) {
  // The window outlives the meeting screen: the draft's messages are told there in any case.
  QPointer<QWidget> window = host->page()->window();
  const auto t = l10n(host->page());
  // Taken from the page now: the draft goes to the share chooser even when the page has closed.
  const auto share = Routes::of(host->page()).share;
  Api& api = *AppContext::of(host->page()).api;
  ui::showMessage(window, t->drafting(), {}, {}, 2000);
  try {
    const qv::FollowupDraft draft = co_await api.minutes().followupDraft(host->meetingId());
    co_await share(window, ShareRequest{draft.body, {}, draft.subject.value_or(t->followUpFallbackSubject())});
  } catch (const std::exception&) {
    if (window) ui::showMessage(window, t->couldNotDraft());
  }
}

QCoro::Task<> shareToTeam(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const QString meetingId = host->meetingId();
  const auto t = l10n(page);
  Api& api = *AppContext::of(page).api;
  QList<qv::Team> teams;
  try {
    teams = co_await api.teams().listTeams();
  } catch (const std::exception&) {
    if (mounted(page)) ui::showMessage(page, t->couldNotLoadTeams());
    co_return;
  }
  if (!mounted(page)) co_return;
  if (teams.isEmpty()) {
    ui::showMessage(page, t->createTeamFirst());
    co_return;
  }
  QList<ui::SheetAction<QString>> rows;  // the teams' ids
  for (const qv::Team& team : teams)
    rows.append({ui::Icon::Groups, team.name.value_or(t->teamFallback()), t->nMembers(team.memberCount), team.id});
  const auto teamId = co_await ui::pickAction(page, rows, {t->shareToWhichTeam()});
  if (!teamId || !mounted(page)) co_return;
  try {
    co_await api.teams().shareMeetingToTeam(*teamId, meetingId);
    if (mounted(page)) ui::showMessage(page, t->sharedToTeam());
  } catch (const std::exception& e) {
    if (mounted(page)) ui::showMessage(page, errorText(e));
  }
}
