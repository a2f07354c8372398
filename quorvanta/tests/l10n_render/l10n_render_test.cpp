// Renders the sign-in gate and the recording screen in German, Japanese, Arabic (right to left)
// and Hindi into the test-output folder, to be looked at for cut-off texts and missing glyphs.
// The test itself fails on texts whose characters no installed font can draw, and on single-line
// texts that get less room than they need.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextLayout>

#include "api/api.h"
#include "app/quorvanta_app.h"
#include "app/root_gate.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/auth/sign_in_gate_screen.h"
#include "features/home/home_screen.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "store/folders.h"
#include "tests/recording/recording_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/fake_capture_plugin.h"
#include "ui/kit.h"

using apitest::ApiFixture;
using apitest::run;

namespace {

// Every text a widget tree shows in labels, buttons and field labels, with the widget that shows it.
QList<std::pair<const QWidget*, QString>> shownTexts(const QWidget* root) {
  QList<std::pair<const QWidget*, QString>> texts;
  for (const ui::TextField* field : root->findChildren<ui::TextField*>())
    if (field->isVisibleTo(root) && !field->label().isEmpty()) texts.append({field, field->label()});
  for (const QLabel* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root) && !label->text().isEmpty()) texts.append({label, label->text()});
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(root) && !button->text().isEmpty()) texts.append({button, button->text()});
  return texts;
}

// Texts with characters that come out as the missing-glyph box in the widget's font and every
// fallback font Qt tries for it.
QStringList textsWithMissingGlyphs(const QWidget* root) {
  QStringList missing;
  for (const auto& [widget, text] : shownTexts(root)) {
    QTextLayout layout(text, widget->font());
    layout.beginLayout();
    while (layout.createLine().isValid()) {}
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
      if (run.glyphIndexes().contains(0)) {
        missing << QStringLiteral("%1 \"%2\" (font %3)")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), text, run.rawFont().familyName());
        break;
      }
  }
  return missing;
}

// Single-line texts that got less room than they need, and so are cut off or elided.
QStringList cutOffTexts(const QWidget* root) {
  QStringList cut;
  for (const QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
      continue;
    if (label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
      cut << QStringLiteral("label \"%1\" needs %2 px, has %3")
                 .arg(label->text())
                 .arg(label->fontMetrics().horizontalAdvance(label->text()))
                 .arg(label->contentsRect().width());
  }
  for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(root) || button->text().isEmpty()) continue;
    if (button->width() < button->sizeHint().width())
      cut << QStringLiteral("button \"%1\" needs %2 px, has %3")
                 .arg(button->text())
                 .arg(button->sizeHint().width())
                 .arg(button->width());
  }
  return cut;
}

class L10nRender : public ApiFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    language = QString::fromLatin1(GetParam());
    setInterfaceLocale(AppLocale{language});
    QuorvantaApp::applyInterfaceLocale();  // the direction, as the app sets it
  }
  void TearDown() override {
    setInterfaceLocale(AppLocale{QStringLiteral("en")});
    QuorvantaApp::applyInterfaceLocale();
    ApiFixture::TearDown();
  }
  QString language;
};

// The glyph check is only worth something if it sees a character that no font has.
TEST(L10nRenderCheck, SeesACharacterThatNoFontHas) {
  QWidget root;
  auto* drawable = new QLabel(QStringLiteral("Quorvanta सहमति موافقة 同意"), &root);
  EXPECT_TRUE(textsWithMissingGlyphs(&root).isEmpty());
  drawable->setText(QStringLiteral("Quorvanta ") + QChar(0x0378));  // an unassigned code point
  EXPECT_EQ(textsWithMissingGlyphs(&root).size(), 1);
}

TEST_P(L10nRender, SignInGateOffline) {
  SignInGateScreen gate([] {}, []() -> QCoro::Task<> { co_return; }, true);
  AppContext::install(&gate, AppContext::shipped());  // as on the app's window
  EXPECT_EQ(gate.layoutDirection(), language == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
  gate.resize(460, 900);
  gate.show();  // a scroll area settles its scroll bars only once shown
  const QString path = qvtest::renderToPng(&gate, "l10n_sign_in_gate_" + language);
  EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  const QStringList missing = textsWithMissingGlyphs(&gate);
  EXPECT_TRUE(missing.isEmpty()) << "missing glyphs:\n" << missing.join('\n').toStdString();
  const QStringList cut = cutOffTexts(&gate);
  EXPECT_TRUE(cut.isEmpty()) << "cut off:\n" << cut.join('\n').toStdString();
}

TEST_P(L10nRender, RecordingScreenWhileRecording) {
  QTemporaryDir folders;
  auto runner = engine::CreateEventLoopTaskRunner();
  auto messenger = engine::CreateMessenger(runner.get());
  qvtest::FakeCapturePlugin plugin(messenger.get(), 0, 0.6);
  setFolderRootForTest(folders.path());
  setAppMessenger(messenger.get());
  rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
  registerDevice();
  // A team, so that the team chips show; the templates as the service would name them in the
  // interface's language, so that the template chips show.
  ASSERT_TRUE(run(api().teams().createTeam(QStringLiteral("Design"))).ok());
  auto t = lookupAppLocalizations(interfaceLocale());
  // The application's context on a window, as the app installs it on its own.
  QWidget appWindow;
  AppContext context = AppContext::shipped();
  const std::shared_ptr<RecordingSession> session = context.recording;
  AppContext::install(&appWindow, std::move(context));
  session->keepTemplates(QList<qv::MeetingTemplate>{
      {QStringLiteral("one_on_one"), t->templateOneOnOne()},
      {QStringLiteral("standup"), t->templateStandup()},
      {QStringLiteral("interview"), t->templateInterview()},
  });

  apitest::Answers teams("GET", "/api/teams");
  auto* page = new RecordingScreen;
  page->resize(460, 900);
  page->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::started(page) && plugin.recording; }));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("GET", "/api/teams").empty(); }));
  ASSERT_TRUE(teams.waitFor(1));  // the chips rebuild once the team list arrives
  for (int i = 0; i < 83; ++i) RecordingScreenTestPeer::tick(page);
  RecordingScreenTestPeer::markMoment(page);

  const QString path = qvtest::renderToPng(page, "l10n_recording_screen_" + language);
  EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  const QStringList missing = textsWithMissingGlyphs(page);
  EXPECT_TRUE(missing.isEmpty()) << "missing glyphs:\n" << missing.join('\n').toStdString();
  const QStringList cut = cutOffTexts(page);
  EXPECT_TRUE(cut.isEmpty()) << "cut off:\n" << cut.join('\n').toStdString();

  delete page;
  setAppMessenger(nullptr);
  setFolderRootForTest({});
}

INSTANTIATE_TEST_SUITE_P(Languages, L10nRender, ::testing::Values("de", "ja", "ar", "hi"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
