#include "features/meeting/share/share_sheet.h"

#include <QPointer>
#include <QWidget>

#include "api/api.h"
#include "core/async.h"
#include "features/meeting/detail/action_hooks.h"
#include "features/meeting/detail/detail_actions.h"
#include "features/meeting/detail/detail_host.h"
#include "features/meeting/share/email_sheet.h"
#include "features/meeting/share/export_actions.h"
#include "features/meeting/share/whatsapp_sheet.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"

namespace detail_actions {

QCoro::Task<> openShareSheet(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const auto t = l10n(page);
  const auto picked = co_await ui::pickAction(
      page,
      {{ui::Icon::Chat, t->shareWhatsappTitle(), t->shareWhatsappSubtitle(), QStringLiteral("whatsapp")},
       {ui::Icon::Groups, t->shareToTeamTitle(), t->shareToTeamSubtitle(), QStringLiteral("team")},
       {ui::Icon::Document, t->sharePdfTitle(), QString(), QStringLiteral("pdf")},
       {ui::Icon::Edit, t->shareWordTitle(), t->shareWordSubtitle(), QStringLiteral("docx")},
       {ui::Icon::Checklist, t->shareMdTitle(), t->shareMdSubtitle(), QStringLiteral("md")},
       {ui::Icon::Person, t->shareUserTitle(), t->shareUserSubtitle(), QStringLiteral("link")},
       {ui::Icon::Pin, t->shareRedactedTitle(), t->shareRedactedSubtitle(), QStringLiteral("redacted")},
       {ui::Icon::Mail, t->emailAttendeesTitle(), t->emailAttendeesSubtitle(), QStringLiteral("email")},
       {ui::Icon::Share, t->followupDraftTitle(), t->followupDraftSubtitle(), QStringLiteral("followup")}},
      ui::ActionSheetTop::named(t->share()));
  if (!picked || !mounted(page)) co_return;
  // The sheet has closed; the row's action runs on its own.
  const QString row = *picked;
  if (row == QLatin1String("whatsapp")) spawn(shareWhatsappText(host));
  if (row == QLatin1String("team")) spawn(shareToTeam(host));
  if (row == QLatin1String("pdf")) spawn(sharePdf(host));
  if (row == QLatin1String("docx")) spawn(shareDocx(host));
  if (row == QLatin1String("md")) spawn(shareMd(host));
  if (row == QLatin1String("link")) spawn(shareLink(host, false));
  if (row == QLatin1String("redacted")) spawn(shareLink(host, true));
  if (row == QLatin1String("email")) spawn(emailAttendees(host));
  if (row == QLatin1String("followup")) spawn(followupDraft(host));
}

}  // namespace detail_actions

QCoro::Task<> followupDraft(DetailHost* host) {
  // The window outlives the meeting screen: the draft's messages are told there in any case.
  QPointer<QWidget> window = host->page()->window();
  const auto t = l10n(host->page());
  ui::showMessage(window, t->drafting(), {}, {}, 2000);
  try {
    const FollowupDraft draft = co_await Api::instance().followupDraft(host->meetingId());
    co_await meeting_hooks::share(window,
                                  ShareRequest{draft.body, {}, draft.subject.value_or(t->followUpFallbackSubject())});
  } catch (const std::exception&) {
    if (window) ui::showMessage(window, t->couldNotDraft());
  }
}

QCoro::Task<> shareToTeam(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  const QString meetingId = host->meetingId();
  const auto t = l10n(page);
  QList<Team> teams;
  try {
    teams = co_await Api::instance().listTeams();
  } catch (const std::exception&) {
    if (mounted(page)) ui::showMessage(page, t->couldNotLoadTeams());
    co_return;
  }
  if (!mounted(page)) co_return;
  if (teams.isEmpty()) {
    ui::showMessage(page, t->createTeamFirst());
    co_return;
  }
  QList<ui::SheetAction> rows;
  for (const Team& team : teams)
    rows.append({ui::Icon::Groups, team.name.value_or(t->teamFallback()), t->nMembers(team.memberCount), team.id});
  const auto teamId = co_await ui::pickAction(page, rows, {t->shareToWhichTeam()});
  if (!teamId || !mounted(page)) co_return;
  try {
    co_await Api::instance().shareMeetingToTeam(*teamId, meetingId);
    if (mounted(page)) ui::showMessage(page, t->sharedToTeam());
  } catch (const std::exception& e) {
    if (mounted(page)) ui::showMessage(page, errorText(e));
  }
}
