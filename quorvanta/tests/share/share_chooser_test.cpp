#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "app/app_routes.h"
#include "app/quorvanta_app.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/share/share_chooser_sheet.h"
#include "l10n/bidi_text.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "store/folders.h"
#include "tests/api/run_task.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_test.h"
#include "tests/support/screen_variants.h"
#include "tests/support/share_chooser_probe.h"
#include "ui/message_bar.h"
#include "ui/theme.h"

namespace {

using apitest::Running;
using qvtest::RecordingShare;
using Action = RecordingShare::Action;

class ShareChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    setFolderRootForTest(folders.path());
    window.resize(460, 900);
    page = new QWidget(&window);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window.show();
    useShare(&share);
    pdf = writeFile(QStringLiteral("Q3-review-minutes.pdf"), "%PDF-1.4 minutes");
  }
  void TearDown() override { setFolderRootForTest({}); }
  // The sharing the window's context hands the chooser.
  void useShare(Share* sharing) {
    AppContext context = AppContext::shipped();
    context.share = sharing;
    AppContext::install(&window, std::move(context));
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(files.path()).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QString message() {
    auto* bar = ui::MessageBar::current(page);
    return bar ? bar->text() : QString();
  }
  void clearMessage() {
    if (auto* bar = ui::MessageBar::current(page)) bar->dismiss();
    qvtest::waitUntil([&] { return ui::MessageBar::current(page) == nullptr; });
  }
  // Opens the chooser for `request`, presses `choice` (none: dismisses it) and waits until it is done.
  qvtest::ShownChooser share_(const ShareRequest& request, const QString& choice) {
    Running<void> running(openShareChooser(page, request));
    qvtest::ShownChooser shown;
    if (choice.isEmpty()) {
      EXPECT_TRUE(qvtest::waitUntil([&] { return qvtest::shownShareChooser(page) != nullptr; }));
      shown = qvtest::readShareChooser(qvtest::shownShareChooser(page));
      qvtest::shownShareChooser(page)->dismiss();
    } else {
      shown = qvtest::pickShareChoice(page, choice);
    }
    EXPECT_TRUE(running.wait().ok());
    qvtest::waitUntil([&] { return qvtest::shownShareChooser(page) == nullptr; });
    return shown;
  }

  QTemporaryDir folders, files;
  QWidget window;
  QWidget* page = nullptr;
  RecordingShare share;
  QString pdf;
};

TEST_F(ShareChooserTest, OffersTheChoicesThatFitUnderTheSubject) {
  struct Case {
    ShareRequest request;
    bool systemShare;
    QStringList choices;
  };
  const Case cases[] = {
      {{"Minutes of the Q3 review", {}, "Minutes: Q3 review"}, false, {"Copy", "E-mail"}},
      {{QString(), {pdf}, "Meeting minutes (2 PDFs)"}, true, {"Save a copy…", "Open", "E-mail", "Share…"}},
      {{"Join my team", {}, QString()}, false, {"Copy", "E-mail"}},
  };
  for (const Case& c : cases) {
    share.offersSystemShare = c.systemShare;
    const auto shown = share_(c.request, QString());
    EXPECT_EQ(shown.title, c.request.subject);
    EXPECT_EQ(shown.choices, c.choices) << c.request.subject.toStdString();
  }
  EXPECT_TRUE(share.steps.isEmpty()) << "a dismissed chooser does nothing";
  EXPECT_EQ(message(), QString());
}

TEST_F(ShareChooserTest, EachChoiceTakesItsStepAndSaysHowItWent) {
  const ShareRequest text{"Minutes of the Q3 review", {}, "Minutes: Q3 review"};
  const ShareRequest file{"", {pdf}, "Minutes: Q3 review"};
  const ShareRequest both{"See the minutes attached.", {pdf}, "Minutes: Q3 review"};
  struct Case {
    ShareRequest request;
    QString choice;
    bool answer;
    RecordingShare::Step step;
    QString message;
  };
  const Case cases[] = {
      {text, "Copy", true, {Action::Copy, {"Minutes of the Q3 review"}}, "Copied"},
      {file, "Open", true, {Action::Open, {pdf}}, QString()},
      {file,
       "Open",
       false,
       {Action::Open, {pdf}},
       "No program could open this file.\n" + QDir::toNativeSeparators(pdf)},
      {both, "E-mail", true, {Action::Email, {"Minutes: Q3 review", "See the minutes attached.", pdf}}, QString()},
      {text,
       "E-mail",
       false,
       {Action::Email, {"Minutes: Q3 review", "Minutes of the Q3 review"}},
       "No e-mail program could be started."},
      {both,
       "Share…",
       false,
       {Action::System, {"Minutes: Q3 review", "See the minutes attached.", pdf}},
       "Could not share."},
  };
  share.offersSystemShare = true;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.choice + (c.answer ? " succeeds" : " fails")).toStdString());
    share.steps.clear();
    share.answer = c.answer;
    clearMessage();
    share_(c.request, c.choice);
    ASSERT_EQ(share.steps.size(), 1);
    EXPECT_EQ(share.steps[0].action, c.step.action);
    EXPECT_EQ(share.steps[0].arguments, c.step.arguments);
    EXPECT_EQ(message(), c.message);
  }
}

// The chooser's title keeps the isolates the screen needs; the copied, e-mailed and system-shared
// texts carry none, and a direction mark only where a part runs against its sentence.
TEST_F(ShareChooserTest, TextLeavesWithoutIsolates) {
  const QString arabic = QStringLiteral(u"مراجعة");
  const QString english = "Minutes: " + isolate(u"Q3 review");
  const QString text = "Owner: " + isolate(u"Dana") + "\nFrom: " + isolate(arabic) + " (Quorvanta)";
  const ShareRequest request{text, {}, english};
  const QString plainText = "Owner: Dana\nFrom: \u202B" + arabic + "\u202C\u200E (Quorvanta)";
  struct Case {
    QString choice;
    RecordingShare::Step step;
  };
  const Case cases[] = {
      {"Copy", {Action::Copy, {plainText}}},
      {"E-mail", {Action::Email, {"Minutes: Q3 review", plainText}}},
      {"Share…", {Action::System, {"Minutes: Q3 review", plainText}}},
  };
  share.offersSystemShare = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.toStdString());
    share.steps.clear();
    const auto shown = share_(request, c.choice);
    EXPECT_EQ(shown.title, english);
    ASSERT_EQ(share.steps.size(), 1);
    EXPECT_EQ(share.steps[0].action, c.step.action);
    EXPECT_EQ(share.steps[0].arguments, c.step.arguments);
  }
}

// A request's note (a link's expiry) stands under the subject; the step's own message is what
// follows the choice.
TEST_F(ShareChooserTest, ANoteStandsUnderTheSubject) {
  const ShareRequest request{"https://q.example/s/1", {}, "Minutes: Q3 review", "Link expires 8 Mar"};
  Running<void> running(openShareChooser(page, request));
  ui::BottomSheet* sheet = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (sheet = qvtest::shownShareChooser(page)) != nullptr; }));
  QStringList lines;
  for (QLabel* label : sheet->content()->findChildren<QLabel*>()) lines << label->text();
  EXPECT_EQ(lines.mid(0, 2), (QStringList{"Minutes: Q3 review", "Link expires 8 Mar"}));
  ASSERT_TRUE(qvtest::pressShareChoice(sheet, "Copy"));
  ASSERT_TRUE(running.wait().ok());
  EXPECT_EQ(message(), "Copied");
}

// When only a mailto address could start the e-mail, the files were left out: the user is told,
// and offered to save them to attach by hand.
TEST_F(ShareChooserTest, AnEmailWithoutItsFilesSaysSoAndOffersToSaveThem) {
  const auto t = l10n(page);
  share.mailAnswer = MailOutcome::ComposedWithoutFiles;
  share_(ShareRequest{"See the minutes attached.", {pdf}, "Minutes: Q3 review"}, "E-mail");
  auto* bar = ui::MessageBar::current(page);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), t->emailOpenedWithoutFiles());
  EXPECT_EQ(bar->actionText(), shareChoiceTexts(*t).saveCopy);
  bar->triggerAction();
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), "Minutes: Q3 review");
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(qvtest::waitUntil([&] { return share.steps.size() == 2; }));
  EXPECT_EQ(share.steps[1].action, Action::Save);
  EXPECT_EQ(share.steps[1].arguments.value(0), pdf);
  ASSERT_TRUE(qvtest::waitUntil([&] { return message().startsWith("Saved to "); }));

  // The mail program taking the files says nothing.
  share.mailAnswer = MailOutcome::Composed;
  clearMessage();
  share_(ShareRequest{"See the minutes attached.", {pdf}, "Minutes: Q3 review"}, "E-mail");
  EXPECT_EQ(message(), QString());
}

// The step is the user's: a page that closes while its chooser is up leaves the chosen step to
// run, telling how it went on the window; a copy's place is asked on the page only.
TEST_F(ShareChooserTest, AStepChosenAfterItsPageClosedRunsAndTellsTheWindow) {
  struct Case {
    QString choice;
    ShareRequest request;
    QList<Action> steps;
    QString message;
  };
  const Case cases[] = {
      {"Copy", {"Minutes of the Q3 review", {}, "Minutes: Q3 review"}, {Action::Copy}, "Copied"},
      {"Save a copy…", {"", {pdf}, "Minutes: Q3 review"}, {}, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice.toStdString());
    share.steps.clear();
    auto* closing = new QWidget(&window);
    window.layout()->addWidget(closing);
    Running<void> running(openShareChooser(closing, c.request));
    ui::BottomSheet* sheet = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (sheet = qvtest::shownShareChooser(&window)) != nullptr; }));
    delete closing;
    ASSERT_TRUE(qvtest::pressShareChoice(sheet, c.choice));
    ASSERT_TRUE(running.wait().ok());
    QList<Action> steps;
    for (const RecordingShare::Step& step : share.steps) steps << step.action;
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(qvtest::shownFileDialog(&window), nullptr);
    auto* bar = ui::MessageBar::current(&window);
    EXPECT_EQ(bar ? bar->text() : QString(), c.message);
    if (bar) bar->dismiss();
  }
}

// Escape closes the chooser, not the page under it (whose Escape goes back); Enter takes the
// focused choice.
TEST_F(ShareChooserTest, EscapeClosesTheChooserAndEnterTakesTheFocusedChoice) {
  int wentBack = 0;
  QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), page), &QShortcut::activated, [&] { ++wentBack; });
  window.activateWindow();
  Running<void> dismissed(openShareChooser(page, ShareRequest{"Minutes", {}, "Minutes: Q3 review"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::shownShareChooser(page) && QApplication::focusWidget(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(dismissed.wait().ok());
  EXPECT_EQ(wentBack, 0);
  EXPECT_TRUE(share.steps.isEmpty());

  Running<void> entered(openShareChooser(page, ShareRequest{"Minutes", {}, "Minutes: Q3 review"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::shownShareChooser(page) && QApplication::focusWidget(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(entered.wait().ok());
  ASSERT_EQ(share.steps.size(), 1);
  EXPECT_EQ(share.steps[0].action, Action::Copy) << "the first choice has the focus";
}

// The share points of the screens (the meeting's share sheet rows, the minutes' exports, the
// follow-up draft, the messaging text and the links, the account's data) hand over through the
// app's share route, which is the chooser.
TEST_F(ShareChooserTest, TheAppsShareRouteIsTheChooser) {
  Running<void> sharing(appRoutes().share(page, ShareRequest{"Follow-up", {pdf}, "Re: Q3 review"}));
  const auto shown = qvtest::pickShareChoice(page, "E-mail");
  ASSERT_TRUE(sharing.wait().ok());
  EXPECT_EQ(shown.title, "Re: Q3 review");
  ASSERT_EQ(share.steps.size(), 1);
  EXPECT_EQ(share.steps[0].arguments, (QStringList{"Re: Q3 review", "Follow-up", pdf}));
}

TEST_F(ShareChooserTest, SavingACopyAsksWhereUnderTheSubjectAndSaysWhereItWent) {
  useShare(&Share::instance());  // the real copy, off the UI thread
  ASSERT_TRUE(QDir().mkpath(documentsDir()));
  const QString target = QDir(documentsDir()).filePath("Minutes Q3 Q4 review.pdf");
  Running<void> running(openShareChooser(page, ShareRequest{QString(), {pdf}, "Minutes: Q3/Q4 review"}));
  qvtest::pickShareChoice(page, "Save a copy…");
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), "Minutes: Q3/Q4 review");
  EXPECT_EQ(dialog->selectedFiles().value(0), target) << "the subject names the copy";
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(running.wait().ok());
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 minutes"));
  EXPECT_EQ(message(), "Saved to " + QDir::toNativeSeparators(target));

  // A copy that cannot be written says so; cancelling the dialog says nothing.
  useShare(&share);
  share.answer = false;
  clearMessage();
  Running<void> failing(openShareChooser(page, ShareRequest{QString(), {pdf}, "Minutes"}));
  qvtest::pickShareChoice(page, "Save a copy…");
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(failing.wait().ok());
  EXPECT_EQ(message(), "Could not save the copy.\nAccess is denied.") << "the system's reason follows";
  clearMessage();
  Running<void> cancelled(openShareChooser(page, ShareRequest{QString(), {pdf}, "Minutes"}));
  qvtest::pickShareChoice(page, "Save a copy…");
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
  dialog->reject();
  ASSERT_TRUE(cancelled.wait().ok());
  EXPECT_EQ(message(), QString());
  EXPECT_EQ(share.steps.size(), 1) << "only the failed copy was tried";
}

TEST_F(ShareChooserTest, Renderings) {
  share.offersSystemShare = true;
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    window.resize(look.size);
    const QString subject = l10n(page)->minutesSubject(look.language == QByteArray("ar") ? u"مراجعة الربع الثالث"_qs
                                                                                         : u"Q3 planning review"_qs);
    // A file, and a link with its expiry under the subject.
    const ShareRequest requests[] = {{"Minutes", {pdf}, subject}, {"https://q.example/s/1", {}, subject,
                                                                  l10n(page)->linkNeverExpires()}};
    for (const ShareRequest& request : requests) {
      Running<void> sharing(openShareChooser(page, request));
      ui::BottomSheet* sheet = nullptr;
      ASSERT_TRUE(qvtest::waitUntil([&] { return (sheet = qvtest::shownShareChooser(page)) != nullptr; }));
      ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet has risen
      const QString name = request.note.isEmpty() ? QStringLiteral("share_chooser") : QStringLiteral("share_chooser_link");
      qvtest::renderToPng(&window, name + QString::fromLatin1(look.suffix), look.size);
      sheet->dismiss();
      ASSERT_TRUE(sharing.wait().ok());
    }
    // A copy that could not be written: the catalogue's sentence with the system's reason under it.
    share.answer = false;
    share.saveFailure = look.language == QByteArray("ar") ? u"تم رفض الوصول."_qs : u"Access is denied."_qs;
    Running<void> failing(openShareChooser(page, requests[0]));
    qvtest::pickShareChoice(page, l10n(page)->shareChoiceSaveCopy());
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(failing.wait().ok());
    ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(page) != nullptr; }));
    ASSERT_TRUE(qvtest::waitForAnimations());  // the bar has risen
    qvtest::renderToPng(&window, QStringLiteral("share_chooser_copy_failed") + QString::fromLatin1(look.suffix), look.size);
    clearMessage();
    share.answer = true;
  });
}

TEST(ShareCopyName, IsTheSubjectMadeSafeWithTheFilesExtension) {
  struct Case {
    QString subject, file, name;
  };
  const Case cases[] = {
      {"Minutes: \"Q3\" <review>?", "/x/q3-minutes.pdf", "Minutes Q3 review.pdf"},
      {"Protokoll – Größe 2.0", "/x/v1.2-minutes.docx", "Protokoll – Größe 2.0.docx"},
      {"Line one\nline\ttwo", "/x/a.md", "Line one line two.md"},
      {"  ...  ", "/x/a.pdf", "a.pdf"},
      {"con", "/x/a.pdf", "a.pdf"},
      {"../../etc/passwd", "/x/a.zip", "a.zip"},
      {"Report. ", "/x/a.ics", "Report.ics"},
      {QString::fromUtf8("Minutes: \u2068\u0645\u064a\u0632\u0627\u0646\u064a\u0629\u2069"), "/x/a.pdf",
       QString::fromUtf8("Minutes \u0645\u064a\u0632\u0627\u0646\u064a\u0629.pdf")},
      {QString(130, QLatin1Char('m')), "/x/a.pdf", QString(100, QLatin1Char('m')) + ".pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(shareCopyName(c.subject, c.file), c.name) << c.subject.toStdString();
}

// The save dialog's title is the subject without the isolates the chooser's title keeps (the
// system draws it); a name chosen there that is too long for the file system is cut to fit.
TEST_F(ShareChooserTest, TheSaveDialogsTitleHasNoIsolatesAndALongChosenNameIsCut) {
  useShare(&Share::instance());  // the real copy
  ASSERT_TRUE(QDir().mkpath(documentsDir()));
  const QString subject = "Minutes: " + isolate(QString(4, QChar(0x4F1A)));
  Running<void> running(openShareChooser(page, ShareRequest{QString(), {pdf}, subject}));
  qvtest::pickShareChoice(page, "Save a copy…");
  QFileDialog* dialog = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
  EXPECT_EQ(dialog->windowTitle(), "Minutes: " + QString(4, QChar(0x4F1A)));
  // Typed in the dialog: 90 characters of three bytes each.
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  name->setText(QString(90, QChar(0x4F1A)) + ".pdf");
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(running.wait().ok());
  const QStringList saved = QDir(documentsDir()).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1) << saved.join(", ").toStdString();
  EXPECT_TRUE(saved[0].startsWith(QString(40, QChar(0x4F1A)))) << saved[0].toStdString();
  EXPECT_LE(saved[0].toUtf8().size(), 255 - 7);
  EXPECT_EQ(message(), "Saved to " + QDir::toNativeSeparators(QDir(documentsDir()).filePath(saved[0])));
}

// Presses Save in a save dialog. For a name that is taken the dialog asks whether to replace the
// file, in a box of its own loop: `answer` answers it. What the box asked; empty when it did not ask.
QString saveAnswering(QFileDialog* dialog, QMessageBox::StandardButton answer) {
  QString asked;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QMessageBox* box : dialog->findChildren<QMessageBox*>()) {
      if (!box->isVisible()) continue;
      asked = box->text();
      poll.stop();
      box->button(answer)->click();
      return;
    }
  });
  poll.start(0);
  static_cast<QDialog*>(dialog)->accept();  // returns once the box is answered
  poll.stop();
  return asked;
}

// A name typed in the save dialog that is cut to fit the file system may then name a file that is
// there: the dialog shows the cut name again and asks about it as about any name that is taken.
TEST_F(ShareChooserTest, ACutNameThatIsTakenIsAskedAboutBeforeItIsReplaced) {
  useShare(&Share::instance());  // the real copy
  ASSERT_TRUE(QDir().mkpath(documentsDir()));
  const QString typed = QString(90, QChar(0x4F1A)) + ".pdf";  // too long in bytes
  // Saves under the typed name, up to the dialog shown after it.
  const auto saveTyped = [&](Running<void>& running) -> QFileDialog* {
    QFileDialog* dialog = nullptr;
    qvtest::pickShareChoice(page, "Save a copy…");
    EXPECT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(page)) != nullptr; }));
    if (!dialog) return nullptr;
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
    EXPECT_EQ(saveAnswering(dialog, QMessageBox::No), QString()) << "the name as typed is free";
    EXPECT_FALSE(dialog->isVisible());
    // Either the copy is saved, or a dialog is shown again.
    QFileDialog* again = nullptr;
    qvtest::waitUntil([&] { return (again = qvtest::shownFileDialog(page)) != nullptr || running.wait(0).finished; });
    return again;
  };

  // The first copy takes the cut name.
  Running<void> first(openShareChooser(page, ShareRequest{QString(), {pdf}, "Minutes"}));
  EXPECT_EQ(saveTyped(first), nullptr) << "a cut name that is free is not asked about";
  ASSERT_TRUE(first.wait().ok());
  const QStringList saved = QDir(documentsDir()).entryList({"*.pdf"}, QDir::Files);
  ASSERT_EQ(saved.size(), 1);
  const QString cut = QDir(documentsDir()).filePath(saved[0]);
  QFile older(cut);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write("older copy");
  older.close();
  const auto content = [&] {
    QFile f(cut);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  clearMessage();

  // The second one finds it taken: the dialog shows the cut name and asks before replacing.
  Running<void> second(openShareChooser(page, ShareRequest{QString(), {pdf}, "Minutes"}));
  QFileDialog* again = saveTyped(second);
  ASSERT_TRUE(again) << "the dialog is shown again for the cut name";
  EXPECT_EQ(again->selectedFiles().value(0), cut);
  EXPECT_EQ(content(), QByteArray("older copy"));
  const QString asked = saveAnswering(again, QMessageBox::No);
  EXPECT_TRUE(asked.contains(saved[0])) << asked.toStdString();
  EXPECT_TRUE(again->isVisible()) << "declined: the dialog stays for another name";
  EXPECT_EQ(content(), QByteArray("older copy"));
  EXPECT_FALSE(saveAnswering(again, QMessageBox::Yes).isEmpty());
  ASSERT_TRUE(second.wait().ok());
  EXPECT_EQ(content(), QByteArray("%PDF-1.4 minutes")) << "replaced once the user said so";
  EXPECT_EQ(message(), "Saved to " + QDir::toNativeSeparators(cut));
}

// The choices are named in the language of the screen, in every language of the catalogue.
TEST(ShareChoiceTexts, AreTranslatedInEveryLocale) {
  const ShareChoiceTexts& english = shareChoiceTexts(*lookupAppLocalizations(AppLocale(QStringLiteral("en"))));
  for (const AppLocale& locale : supportedLocales()) {
    const auto t = lookupAppLocalizations(locale);
    const ShareChoiceTexts& texts = shareChoiceTexts(*t);
    const std::string name = t->localeName.toStdString();
    for (const QString& text : {texts.copy, texts.saveCopy, texts.open, texts.email, texts.systemShare, texts.savedTo,
                                texts.saveFailed, texts.noProgram, texts.noMail})
      EXPECT_FALSE(text.isEmpty()) << name;
    EXPECT_TRUE(texts.savedTo.contains("{0}")) << name;
    EXPECT_TRUE(shareSavedTo(*t, "/home/a/Q3.pdf").contains("/home/a/Q3.pdf")) << name;
    if (locale.languageCode != QStringLiteral("en")) {
      EXPECT_NE(texts.saveCopy, english.saveCopy) << name << " falls back to English";
      EXPECT_NE(texts.noProgram, english.noProgram) << name << " falls back to English";
    }
  }
  EXPECT_EQ(shareChoiceTexts(*lookupAppLocalizations(AppLocale::fromTag(u"zh_Hant_TW"))).copy, u"複製"_qs);
  EXPECT_EQ(shareChoiceTexts(*lookupAppLocalizations(AppLocale(QStringLiteral("zh")))).copy, u"复制"_qs);
}

}  // namespace
