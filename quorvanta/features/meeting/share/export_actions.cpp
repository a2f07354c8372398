#include "features/meeting/share/export_actions.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "api/api.h"
#include "core/async.h"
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

using Download = std::function<QCoro::Task<QString>(QString meetingId, QString title, std::optional<QString> language,
                                                    std::optional<QString> sections)>;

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

QCoro::Task<> runExport(DetailHost* host, ExportKind kind) {
  QPointer<QWidget> page = host->page();
  const auto chosen = co_await pickShareSections(page, kind.formatName, kind.initialSections);
  if (!chosen || !mounted(page)) co_return;
  const QString id = host->meetingId();
  const QString title = exportTitle(host->meeting());
  const auto texts = l10n(page);
  host->setSharing(true);
  std::optional<QString> file;
  try {
    file = co_await kind.download(id, title, kind.language, pdfSectionsParam(*chosen));
  } catch (const std::exception&) {
    if (mounted(page)) ui::showMessage(page, kind.failure);
  }
  if (file) {
    try {
      co_await Routes::of(page).share(page, ShareRequest{QString(), {*file}, kind.subject});
    } catch (const std::exception&) {
      if (mounted(page)) ui::showMessage(page, exportNotSharedMessage(*texts, *file), {}, {}, kSavedFileMessageMs);
    }
  }
  if (mounted(page)) host->setSharing(false);
}

}  // namespace

QCoro::Task<> sharePdf(DetailHost* host) {
  const auto texts = l10n(host->page());
  const QString title = exportTitle(host->meeting());
  co_await runExport(host, {QStringLiteral("PDF"), std::nullopt, pdfExportLanguage(host->viewLanguage()),
                            [](auto... a) { return Api::instance().downloads().downloadPdf(a...); },
                            texts->minutesSubject(isolate(title)), texts->couldNotFetchPdf()});
}

QCoro::Task<> shareDocx(DetailHost* host) {
  const auto texts = l10n(host->page());
  // A meeting without a title is shared under the same subject as its PDF.
  const QString title = exportTitle(host->meeting());
  co_await runExport(host, {texts->formatWordFile(), std::nullopt, exportLanguage(host->viewLanguage()),
                            [](auto... a) { return Api::instance().downloads().downloadDocx(a...); },
                            texts->minutesSubject(isolate(title)), texts->couldNotFetchWord()});
}

QCoro::Task<> shareMd(DetailHost* host) {
  const auto texts = l10n(host->page());
  const QString title = exportTitle(host->meeting());
  co_await runExport(host, {QStringLiteral("Markdown"), QSet<ExportSection>{ExportSection::Transcript},
                            exportLanguage(host->viewLanguage()),
                            [](auto... a) { return Api::instance().downloads().downloadMd(a...); },
                            texts->transcriptSubject(isolate(title)), texts->couldNotFetchTranscript()});
}

QCoro::Task<> shareLink(DetailHost* host, bool redact) {
  QPointer<QWidget> page = host->page();
  co_await maybeSignInPrompt(host);
  if (!mounted(page)) co_return;
  const auto choice = co_await showShareExpirySheet(page);
  if (!choice || !mounted(page)) co_return;
  const auto texts = l10n(page);
  // Read before the request: the screen, and with it the host, may be gone when the link arrives.
  const QString id = host->meetingId();
  const QString subject = texts->minutesSubject(isolate(exportTitle(host->meeting())));
  host->setSharing(true);
  try {
    const qv::ShareLink link = co_await Api::instance().shares().createShareLink(id, choice->days, redact);
    if (!mounted(page)) co_return;
    // The expiry is told in the chooser, above the choices: what the chooser then says about the
    // step taken (copied, no mail program, …) is not covered by it.
    co_await Routes::of(page).share(page, ShareRequest{texts->shareLinkText(link.url), {}, subject,
                                                         shareExpiryLabel(link.expiresAt, texts->localeName)});
  } catch (const std::exception& e) {
    if (mounted(page)) ui::showMessage(page, errorText(e));
  }
  if (mounted(page)) host->setSharing(false);
}

QCoro::Task<> maybeSignInPrompt(DetailHost* host) {
  QPointer<QWidget> page = host->page();
  try {
    if (prefs::authPromptShown.get()) co_return;
    const qv::AccountProfile me = co_await Api::instance().account().getMe();
    if (me.authProvider) co_return;
    prefs::authPromptShown.set(true);
    if (!mounted(page)) co_return;
    co_await Routes::of(page).signIn(page, l10n(page)->signInReasonShare());
  } catch (const std::exception&) {
    // The suggestion is a courtesy: the link goes on without it.
  }
}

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
