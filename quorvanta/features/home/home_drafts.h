#pragma once
// Unsent recordings: a recording whose upload failed stays in the recordings folder as a draft
// (its main file, its "-p" parts and its marks file). The home screen lists the drafts, uploads
// each once by itself after a load and again when its row is tapped; a delivered draft's files
// are deleted. A draft the service refused (it answered that the recording is not one it takes)
// keeps the service's text in a file beside it ("<base>.refused"): it is listed with that text and
// can be deleted, and only a tap sends it again.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

class HomeScreen;

// The folder the recorder leaves its files in.
QString draftsFolder();
// The main files in `folder` (not recursive), newest first; empty when the folder does not exist.
// A main file ends in ".wav" or ".m4a" and is not a "-p" part (case-sensitive).
QStringList pendingDrafts(const QString& folder);
// The parts of a draft (base "-p" N, ".wav" or ".m4a"), by N ascending.
QStringList draftSegments(const QString& mainFile);
// The draft's marks, each rounded to a whole second; elements that are not numbers are dropped,
// and a missing or unreadable marks file gives none.
QList<int> draftMarks(const QString& mainFile);
// The start time the main file is named by (milliseconds since the epoch), as a local time.
std::optional<QDateTime> draftStartTime(const QString& mainFile);

// The service's text of the refusal of this draft, or none when it was never refused.
std::optional<QString> draftRefusal(const QString& mainFile);
// The refused drafts among `drafts`, with the service's text.
QMap<QString, QString> draftRefusals(const QStringList& drafts);
// Whole seconds of audio in the draft (its main file and parts); none when a length cannot be read.
std::optional<int> draftLengthSec(const QString& mainFile);
// Whether an answer with this status refuses the recording itself, so that sending the same files
// again cannot help (not a sign-in, rate or time-out answer, nor a fault of the service).
bool refusesRecording(int status);

// Uploads one draft (nothing when it is being uploaded already). A retry the user started says
// why when it fails (the service's own text when it answered, else that the computer is offline);
// an automatic one fails silently. A refusal is remembered beside the draft. Fails only when the
// delivered draft's main file cannot be deleted.
QCoro::Task<> retryDraft(HomeScreen* screen, QString mainFile, bool automatic = false);
// Uploads the drafts of a load one after another, each at most once in the screen's life; never
// while a recording or an import runs, and never a draft the service refused.
QCoro::Task<> autoRetryDrafts(HomeScreen* screen, QStringList drafts);
// Asks, then deletes the draft's files (main file, parts, marks, refusal) and lists the drafts anew.
QCoro::Task<> deleteDraft(HomeScreen* screen, QString mainFile);
