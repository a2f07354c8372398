#include "features/meeting/share/export_actions.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/meeting/detail_host.h"
#include "features/meeting/meeting_fields.h"
#include "features/meeting/share/export_sections.h"
#include "features/meeting/share/share_expiry.h"
#include "features/meeting/share/share_sections_sheet.h"
#include "features/routes.h"
#include "l10n/bidi_text.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "store/pref_keys.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"

QString exportTitle(const qv::Meeting& meeting) { return shownMeetingTitle(meeting.title, *l10n(nullptr)); }

QString exportFileTitle(const qv::Meeting& meeting) {
  return meeting.title && !meeting.title->trimmed().isEmpty() ? *meeting.title : QStringLiteral("meeting");
}

std::optional<QString> pdfExportLanguage(const std::optional<QString>& viewLanguage) {
  if (!viewLanguage || !isPdfSafe(viewLanguage)) return std::nullopt;
  return viewLanguage->toLower();
}

std::optional<QString> exportLanguage(const std::optional<QString>& viewLanguage) {
  if (!viewLanguage) return std::nullopt;
  return viewLanguage->toLower();
}

QString exportNotSharedMessage(const AppLocalizations& texts, const QString& file) {
  return texts.couldNotShare() + QLatin1Char('\n') + QDir::toNativeSeparators(file);
}

namespace {

using Download = std::function<QCoro::Task<QString>(Api& api, QString meetingId, QString title,
                                                    std::optional<QString> language, std::optional<QString> sections)>;

// One export: pick the sections, download the file while the share action is busy, hand it to
// the share sheet. A failed download shows the format's own message; a file that arrived but could
// not be handed on is told as such, with the place where it was saved.
struct ExportKind {
  QString formatName;
  std::optional<QSet<ExportSection>> initialSections;
  std::optional<QString> language;
  Download download;
  QString subject;
  QString failure;
};

// Long enough to read (and copy) the file's place.
constexpr int kSavedFileMessageMs = 10000;

// Bound to the meeting's page: once the page has gone (the user went back while the file was on
// its way), nothing of it runs on, and the file is not handed to a chooser without its page.
BoundTask<> runExport(QWidget* page, DetailHost* host, ExportKind kind) {
  const auto chosen = co_await pickShareSections(page, kind.formatName, kind.initialSections);
  if (!chosen) co_return;
  const QString id = host->meetingId();
  const QString title = exportFileTitle(host->meeting());
  const auto texts = l10n(page);
  host->setSharing(true);
  const auto file = co_await attempt<std::exception>(
      kind.download(*AppContext::of(page).api, id, title, kind.language, pdfSectionsParam(*chosen)));
  if (!file) {
    ui::showMessage(page, kind.failure);
  } else {
    const ShareRequest request{QString(), {*file}, kind.subject};
    if (!co_await attempt<std::exception>(Routes::of(page).share(page, request)))
      ui::showMessage(page, exportNotSharedMessage(*texts, *file), {}, {}, kSavedFileMessageMs);
  }
  host->setSharing(false);
}

BoundTask<> runShareLink(QWidget* page, DetailHost* host, bool redact) {
  co_await maybeSignInPrompt(host);
  const auto choice = co_await showShareExpirySheet(page);
  if (!choice) co_return;
  const auto texts = l10n(page);
  const QString id = host->meetingId();
  const QString subject = texts->minutesSubject(isolate(exportTitle(host->meeting())));
  host->setSharing(true);
  const auto link =
      co_await attempt<std::exception>(AppContext::of(page).api->shares().createShareLink(id, choice->days, redact));
  if (link) {
    // The expiry is told in the chooser, above the choices: what the chooser then says about the
    // step taken (copied, no mail program, …) is not covered by it.
    const ShareRequest request{
        texts->shareLinkText(link->url), {}, subject, shareExpiryLabel(link->expiresAt, texts->localeName)};
    const auto shared = co_await attempt<std::exception>(Routes::of(page).share(page, request));
    if (!shared) ui::showMessage(page, errorText(shared.error()));
  } else {
    ui::showMessage(page, errorText(link.error()));
  }
  host->setSharing(false);
}

BoundTask<> runSignInPrompt(QWidget* page) {
  try {
    if (prefs::authPromptShown.get()) co_return;
    const qv::AccountProfile me = co_await AppContext::of(page).api->account().getMe();
    if (me.authProvider) co_return;
    prefs::authPromptShown.set(true);
    co_await Routes::of(page).signIn(page, l10n(page)->signInReasonShare());
  } catch (const std::exception&) {
    // The suggestion is a courtesy: the link goes on without it.
  }
}

}  // namespace

QCoro::Task<> sharePdf(DetailHost* host) {
  const auto texts = l10n(host->page());
  const QString title = exportTitle(host->meeting());
  return runExport(host->page(), host,
                   {QStringLiteral("PDF"), std::nullopt, pdfExportLanguage(host->viewLanguage()),
                    [](Api& api, auto... a) { return api.downloads().downloadPdf(a...); },
                    texts->minutesSubject(isolate(title)), texts->couldNotFetchPdf()});
}

QCoro::Task<> shareDocx(DetailHost* host) {
  const auto texts = l10n(host->page());
  // A meeting without a title is shared under the same subject as its PDF.
  const QString title = exportTitle(host->meeting());
  return runExport(host->page(), host,
                   {texts->formatWordFile(), std::nullopt, exportLanguage(host->viewLanguage()),
                    [](Api& api, auto... a) { return api.downloads().downloadDocx(a...); },
                    texts->minutesSubject(isolate(title)), texts->couldNotFetchWord()});
}

QCoro::Task<> shareMd(DetailHost* host) {
  const auto texts = l10n(host->page());
  const QString title = exportTitle(host->meeting());
  return runExport(
      host->page(), host,
      {QStringLiteral("Markdown"), QSet<ExportSection>{ExportSection::Transcript}, exportLanguage(host->viewLanguage()),
       [](Api& api, auto... a) { return api.downloads().downloadMd(a...); }, texts->transcriptSubject(isolate(title)),
       texts->couldNotFetchTranscript()});
}

QCoro::Task<> shareLink(DetailHost* host, bool redact) { return runShareLink(host->page(), host, redact); }

QCoro::Task<> maybeSignInPrompt(DetailHost* host) { return runSignInPrompt(host->page()); }

QCoro::Task<std::optional<ShareExpiryChoice>> showShareExpirySheet(QWidget* anchor) {
  const auto texts = l10n(anchor);
  // Each row answers the days the link works, none for a link that does not expire.
  const std::optional<std::optional<int>> picked = co_await ui::pickAction<std::optional<int>>(
      anchor,
      {{ui::Icon::Link, texts->noExpiry(), texts->noExpirySubtitle(), std::nullopt},
       {ui::Icon::Refresh, texts->sevenDays(), QString(), 7},
       {ui::Icon::Calendar, texts->thirtyDays(), QString(), 30}},
      {texts->howLongLinkWork()});
  if (!picked) co_return std::nullopt;
  co_return ShareExpiryChoice{*picked};
}
