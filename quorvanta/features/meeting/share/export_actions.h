#pragma once
// A meeting leaving the application: PDF, Word and Markdown files made by the service, and share
// links with a lifetime. Each hands its result to the share sheet and reports its own failure on
// the meeting screen; the screen's share action is busy while a request runs. Each is bound to the
// meeting's page (core/bound_task.h): once the page has gone, it ends where it waits.

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

#include "api/models/meeting.h"

class AppLocalizations;
class DetailHost;
class QWidget;

// The name subjects and shared texts use: the title the meeting's screen shows.
QString exportTitle(const qv::Meeting& meeting);
// The name a meeting's files are given: its own title, else "meeting" in every language (the
// screen's word for an untitled meeting may have no letter a file name keeps).
QString exportFileTitle(const qv::Meeting& meeting);
// The language a PDF is asked in: the translation on display in lower case, when the PDF can be
// set in it; none otherwise.
std::optional<QString> pdfExportLanguage(const std::optional<QString>& viewLanguage);
// The language of the Word and Markdown exports: the translation on display in lower case.
std::optional<QString> exportLanguage(const std::optional<QString>& viewLanguage);
// What an export says when its file was downloaded but could not be handed on (opened): that it
// was not shared, and where the file is.
QString exportNotSharedMessage(const AppLocalizations& texts, const QString& file);

QCoro::Task<> sharePdf(DetailHost* host);
QCoro::Task<> shareDocx(DetailHost* host);
QCoro::Task<> shareMd(DetailHost* host);
// A link to the minutes; `redact` hides e-mail addresses, phone numbers and amounts.
QCoro::Task<> shareLink(DetailHost* host, bool redact = false);

// Suggests signing in before the first share link of an account that has not signed in; at most
// once per installation. Never fails.
QCoro::Task<> maybeSignInPrompt(DetailHost* host);

// A link's lifetime in whole days; none for a link without expiry.
struct ShareExpiryChoice {
  std::optional<int> days;
};
// Asks how long a link works; none when dismissed.
QCoro::Task<std::optional<ShareExpiryChoice>> showShareExpirySheet(QWidget* anchor);
