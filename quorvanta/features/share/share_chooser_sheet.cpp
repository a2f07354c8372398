#include "features/share/share_chooser_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <functional>

#include "core/async.h"
#include "features/app_context.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "store/folders.h"
#include "ui/action_sheet.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// Long enough to read (and copy) the place of a saved copy or of a file no program opened.
constexpr int kPlaceMessageMs = 10000;
// Longest file name offered, before the extension.
constexpr int kCopyNameMax = 100;
// Longest file name saved, in UTF-8 bytes and in UTF-16 units alike: file systems take 255 of one
// or the other (a Windows name lands in a Linux file system under wine), and the copy is written
// first under its name and seven characters more.
constexpr int kFileNameMax = 255 - 7;

bool isDirectionMark(QChar c) {
  const char16_t u = c.unicode();
  return u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

// The text without the direction marks and isolates it carries for the screen.
QString withoutDirectionMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (!isDirectionMark(c)) out.append(c);
  return out;
}

// The longest start of `text` that ends between two characters (never inside a character or before
// the marks on its last letter) and fits `fits`.
QString cutToFit(const QString& text, const std::function<bool(QStringView)>& fits) {
  if (fits(text)) return text;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (qsizetype next = finder.toNextBoundary(); next > 0 && fits(QStringView(text).left(next));
       next = finder.toNextBoundary())
    end = next;
  return text.left(end);
}

// Whether a file name of `base` with `suffix` fits the file systems.
bool fitsFileSystems(QStringView base, const QString& suffix) {
  const qsizetype units = base.size() + suffix.size();
  return units <= kFileNameMax && base.toUtf8().size() + suffix.toUtf8().size() <= kFileNameMax;
}

// A file name the file systems take: the name cut before its extension, between two characters;
// trailing dots and spaces, which Windows drops, are dropped with it.
QString fittedFileName(const QString& name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString suffix = dot > 0 ? name.mid(dot) : QString();
  const QString base = dot > 0 ? name.left(dot) : name;
  if (fitsFileSystems(base, suffix)) return name;
  QString cut = cutToFit(base, [&](QStringView start) { return fitsFileSystems(start, suffix); });
  while (cut.endsWith(QLatin1Char('.')) || cut.endsWith(QLatin1Char(' '))) cut.chop(1);
  return cut + suffix;
}

// The page that shares, as its share step sees it. The step is the user's, not the page's: it goes
// on when the page closes meanwhile. It asks the user more only on the page while the page is
// there, and tells how it went on the page, or on the page's window once the page has closed.
class SharingPage {
 public:
  explicit SharingPage(QWidget* page) : _page(page), _window(page->window()) {}

  // The page, while it is there.
  QWidget* page() const { return _page; }
  // Where a message goes: the page, or its window once the page has closed; none once both went.
  QWidget* messageTarget() const { return _page ? _page.data() : _window.data(); }
  void tell(const QString& text, int ms = ui::MessageBar::kDefaultDurationMs, const QString& actionText = {},
            std::function<void()> action = {}) const {
    if (QWidget* target = messageTarget()) ui::showMessage(target, text, actionText, std::move(action), ms);
  }

 private:
  QPointer<QWidget> _page;
  QPointer<QWidget> _window;
};

// Where the user says a copy goes, starting at `suggested`; empty when the dialog was cancelled or
// the page closed. A name typed there may be longer than the file system takes: it is cut to fit.
// The dialog asked about replacing only the name as typed, so a cut name that is taken is offered
// in the dialog again, which then asks about it as about any name the user picks that is taken.
QCoro::Task<QString> chooseCopyTarget(SharingPage from, QString title, QString suggested) {
  QString start = suggested;
  while (from.page()) {
    const QString chosen = co_await ui::chooseFileToSave(from.page(), title, start);
    if (chosen.isEmpty()) co_return QString();
    const QFileInfo chosenInfo(chosen);
    const QString fitted = fittedFileName(chosenInfo.fileName());
    const QString target = chosenInfo.dir().filePath(fitted);
    if (fitted == chosenInfo.fileName() || !QFileInfo::exists(target)) co_return target;
    start = target;
  }
  co_return QString();
}

// Saves a copy of each file where the user says, under the subject's name, and tells where it went.
QCoro::Task<> saveCopies(Share& share, SharingPage from, ShareRequest request) {
  for (const QString& file : request.files) {
    // A page that closed meanwhile asks nothing more; a copy it already asked for is saved.
    if (!from.page()) co_return;
    const auto t = l10n(from.page());
    const QString suggested = QDir(documentsDir()).filePath(shareCopyName(request.subject, file));
    // The system draws the dialog's title: it gets the subject without the screen's isolates.
    const QString target = co_await chooseCopyTarget(from, withoutDirectionMarks(request.subject), suggested);
    if (target.isEmpty()) co_return;
    const CopyOutcome saved = co_await share.saveCopy(file, target);
    if (!saved) {
      // The system's reason under the catalogue's sentence: a full disk, a folder that refuses writing.
      QString text = shareChoiceTexts(*t).saveFailed;
      if (!saved.reason.isEmpty()) text += QLatin1Char('\n') + saved.reason;
      from.tell(text, kPlaceMessageMs);
      co_return;
    }
    from.tell(shareSavedTo(*t, QDir::toNativeSeparators(target)), kPlaceMessageMs);
  }
}

}  // namespace

QList<ShareChoice> shareChoices(const ShareRequest& request, bool systemShare) {
  QList<ShareChoice> choices;
  if (!request.text.isEmpty()) choices << ShareChoice::Copy;
  if (!request.files.isEmpty()) choices << ShareChoice::Save << ShareChoice::Open;
  choices << ShareChoice::Email;
  if (systemShare) choices << ShareChoice::System;
  return choices;
}

QString shareCopyName(const QString& subject, const QString& file) {
  const QFileInfo info(file);
  QString name;
  for (QChar c : subject) {
    // Direction marks and isolates that a subject carries for the screen stay out of file names.
    if (isDirectionMark(c)) continue;
    // Characters no file system takes, and control characters, become spaces.
    const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*").contains(c);
    name.append(refused ? QLatin1Char(' ') : c);
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  name = name.replace(blanks, QStringLiteral(" ")).trimmed();
  // Cut between two characters, short enough for every file system.
  const QString suffix = info.suffix().isEmpty() ? QString() : QString(QLatin1Char('.') + info.suffix());
  name = cutToFit(name, [&](QStringView start) {
           return start.size() <= kCopyNameMax && fitsFileSystems(start, suffix);
         }).trimmed();
  // Windows drops trailing dots and spaces, and keeps a few names for devices.
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
  static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || device.match(name).hasMatch()) return info.fileName();
  return name + suffix;
}

// A QCoro::Task, not bound to the page: the chosen step runs to its end when the page closes
// meanwhile (SharingPage above says where it asks and tells then).
QCoro::Task<> openShareChooser(QWidget* anchor, ShareRequest request) {
  const SharingPage from(anchor);
  const auto t = l10n(anchor);
  const ShareChoiceTexts texts = shareChoiceTexts(*t);
  const QString copied = t->copiedToClipboard(), couldNotShare = t->couldNotShare();
  Share& share = *AppContext::of(anchor).share;

  QList<ui::SheetAction<ShareChoice>> actions;
  for (const ShareChoice choice : shareChoices(request, share.systemShareAvailable())) {
    switch (choice) {
      case ShareChoice::Copy: actions.append({ui::Icon::Copy, texts.copy, {}, choice}); break;
      case ShareChoice::Save: actions.append({ui::Icon::Download, texts.saveCopy, {}, choice}); break;
      case ShareChoice::Open: actions.append({ui::Icon::Document, texts.open, {}, choice}); break;
      case ShareChoice::Email: actions.append({ui::Icon::Mail, texts.email, {}, choice}); break;
      case ShareChoice::System: actions.append({ui::Icon::Share, texts.systemShare, {}, choice}); break;
    }
  }
  ui::ActionSheetTop top(request.subject);
  if (request.subject.isEmpty()) top.name = t->share();  // without a heading (a join code) it is the share sheet
  if (!request.note.isEmpty()) {
    QLabel* note = ui::label(request.note, ui::TextStyle::BodyMedium);
    ui::setTextColor(note, ui::ColorRole::OnSurfaceVariant);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setContentsMargins(m::sides(m::dialogPadding, m::none, m::itemGap));
    top.header = note;
  }
  const std::optional<ShareChoice> picked = co_await ui::pickAction(anchor, actions, top);
  if (!picked || !from.messageTarget()) co_return;

  // The subject above keeps its isolates for the screen; what leaves the app gets plain-text marks.
  const ShareRequest leaving{outgoingText(request.text), request.files, outgoingText(request.subject)};
  if (*picked == ShareChoice::Copy) {
    share.copyText(leaving.text);
    from.tell(copied);
  } else if (*picked == ShareChoice::Save) {
    co_await saveCopies(share, from, request);
  } else if (*picked == ShareChoice::Open) {
    for (const QString& file : request.files) {
      if (!co_await share.openFile(file)) {
        from.tell(texts.noProgram + QLatin1Char('\n') + QDir::toNativeSeparators(file), kPlaceMessageMs);
        co_return;
      }
    }
  } else if (*picked == ShareChoice::Email) {
    switch (co_await share.email(leaving.subject, leaving.text, leaving.files)) {
      case MailOutcome::Composed: break;
      case MailOutcome::ComposedWithoutFiles:
        // The message went without its files: they can still be saved and attached by hand.
        from.tell(t->emailOpenedWithoutFiles(), kPlaceMessageMs, texts.saveCopy,
                  [sharing = &share, from, request] { spawn(saveCopies(*sharing, from, request)); });
        break;
      case MailOutcome::NotStarted: from.tell(texts.noMail); break;
    }
  } else if (*picked == ShareChoice::System) {
    QWidget* owner = from.messageTarget();
    const quintptr handle = owner ? quintptr(owner->window()->winId()) : 0;
    if (!co_await share.systemShare(handle, leaving)) from.tell(couldNotShare);
  }
}
