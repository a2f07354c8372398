#include "features/share/share_chooser_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include "core/async.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "platform/folders.h"
#include "ui/action_sheet.h"
#include "ui/file_dialogs.h"
#include "ui/kit.h"

namespace {

// Long enough to read (and copy) the place of a saved copy or of a file no program opened.
constexpr int kPlaceMessageMs = 10000;
// Longest file name offered, before the extension.
constexpr int kCopyNameMax = 100;

// Where a message about the step goes: the page that shared, or its window once the page closed.
QWidget* messageTarget(const QPointer<QWidget>& page, const QPointer<QWidget>& window) {
  return page ? page.data() : window.data();
}

void tell(const QPointer<QWidget>& page, const QPointer<QWidget>& window, const QString& text,
          int ms = ui::MessageBar::kDefaultDurationMs) {
  if (QWidget* target = messageTarget(page, window)) ui::showMessage(target, text, {}, {}, ms);
}

}  // namespace

QStringList shareChoices(const ShareRequest& request, bool systemShare) {
  QStringList choices;
  if (!request.text.isEmpty()) choices << QStringLiteral("copy");
  if (!request.files.isEmpty()) choices << QStringLiteral("save") << QStringLiteral("open");
  choices << QStringLiteral("email");
  if (systemShare) choices << QStringLiteral("system");
  return choices;
}

QString shareCopyName(const QString& subject, const QString& file) {
  const QFileInfo info(file);
  QString name;
  for (QChar c : subject) {
    // Direction marks and isolates that a subject carries for the screen stay out of file names.
    const char16_t u = c.unicode();
    if (u == 0x061c || u == 0x200e || u == 0x200f || (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069))
      continue;
    // Characters no file system takes, and control characters, become spaces.
    const bool refused = c.unicode() < 0x20 || c.unicode() == 0x7f || QStringLiteral("<>:\"/\\|?*").contains(c);
    name.append(refused ? QLatin1Char(' ') : c);
  }
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  name = name.replace(blanks, QStringLiteral(" ")).trimmed();
  if (name.size() > kCopyNameMax) name = name.left(kCopyNameMax).trimmed();
  // Windows drops trailing dots and spaces, and keeps a few names for devices.
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) name.chop(1);
  static const QRegularExpression device(QStringLiteral("^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"),
                                         QRegularExpression::CaseInsensitiveOption);
  if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || device.match(name).hasMatch()) return info.fileName();
  const QString suffix = info.suffix();
  return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

QCoro::Task<> openShareChooser(QWidget* anchor, ShareRequest request) {
  QPointer<QWidget> page = anchor;
  QPointer<QWidget> window = anchor->window();
  const auto t = l10n(anchor);
  const ShareChoiceTexts texts = shareChoiceTexts(*t);
  const QString copied = t->copiedToClipboard(), couldNotShare = t->couldNotShare();

  QList<ui::SheetAction> actions;
  for (const QString& choice : shareChoices(request, Share::instance().systemShareAvailable())) {
    if (choice == QLatin1String("copy")) actions.append({ui::Icon::Copy, texts.copy, {}, choice});
    if (choice == QLatin1String("save")) actions.append({ui::Icon::Download, texts.saveCopy, {}, choice});
    if (choice == QLatin1String("open")) actions.append({ui::Icon::Document, texts.open, {}, choice});
    if (choice == QLatin1String("email")) actions.append({ui::Icon::Mail, texts.email, {}, choice});
    if (choice == QLatin1String("system")) actions.append({ui::Icon::Share, texts.systemShare, {}, choice});
  }
  const auto picked =
      co_await ui::pickAction(anchor, actions, {request.subject});
  if (!picked || !messageTarget(page, window)) co_return;

  if (*picked == QLatin1String("copy")) {
    Share::instance().copyText(request.text);
    tell(page, window, copied);
  } else if (*picked == QLatin1String("save")) {
    for (const QString& file : request.files) {
      // A page that closed meanwhile asks nothing more; a copy it already asked for is saved.
      if (!page) co_return;
      const QString suggested = QDir(documentsDir()).filePath(shareCopyName(request.subject, file));
      const QString target = co_await ui::chooseFileToSave(page, request.subject, suggested);
      if (target.isEmpty()) co_return;
      const bool saved = co_await Share::instance().saveCopy(file, target);
      tell(page, window, saved ? shareSavedTo(*t, QDir::toNativeSeparators(target)) : texts.saveFailed,
           kPlaceMessageMs);
      if (!saved) co_return;
    }
  } else if (*picked == QLatin1String("open")) {
    for (const QString& file : request.files) {
      if (!co_await Share::instance().openFile(file)) {
        tell(page, window, texts.noProgram + QLatin1Char('\n') + QDir::toNativeSeparators(file), kPlaceMessageMs);
        co_return;
      }
    }
  } else if (*picked == QLatin1String("email")) {
    if (!co_await Share::instance().email(request.subject, request.text, request.files))
      tell(page, window, texts.noMail);
  } else if (*picked == QLatin1String("system")) {
    QWidget* owner = messageTarget(page, window);
    const quintptr handle = owner ? quintptr(owner->window()->winId()) : 0;
    if (!co_await Share::instance().systemShare(handle, request)) tell(page, window, couldNotShare);
  }
}
