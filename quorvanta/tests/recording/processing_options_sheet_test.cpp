#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QRadioButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include "features/card_row.h"
#include "features/recording/processing_options_sheet.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "store/prefs.h"
#include "tests/api/run_task.h"
#include "tests/recording/processing_options_sheet_test_peer.h"
#include "tests/support/screen_test.h"
#include "ui/kit.h"

namespace {

// Names the widgets shown as windows of their own while it is installed on the application.
class WindowsShown : public QObject {
 public:
  WindowsShown() { qApp->installEventFilter(this); }
  ~WindowsShown() override { qApp->removeEventFilter(this); }
  QStringList names;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
      names << QString::fromLatin1(watched->metaObject()->className());
    return false;
  }
};

template <typename W>
W* findByText(QWidget* root, const QString& text) {
  for (W* w : root->findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

}  // namespace

// Building the sheet shows nothing outside it: a stray window would take the keyboard from the
// window the sheet opens in.
TEST(ProcessingOptionsSheetTest, BuildingItShowsNoWindowOfItsOwn) {
  Prefs::useTemporaryFile();
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  WindowsShown shown;
  ProcessingOptionsSheet sheet({QStringLiteral("Spanish"), QStringLiteral("now")}, 15);
  EXPECT_TRUE(shown.names.isEmpty()) << shown.names.join(QStringLiteral(", ")).toStdString();
}

namespace {

// The card row of an open layer whose title is `title`.
CardRow* rowTitled(QWidget* window, const QString& title) {
  for (ui::Overlay* layer : window->findChildren<ui::Overlay*>()) {
    if (!layer->isOpen()) continue;
    for (CardRow* row : layer->findChildren<CardRow*>())
      if (row->title()->text() == title) return row;
  }
  return nullptr;
}

}  // namespace

// What the user does on the sheet, and what the upload then goes with and what is remembered: a
// touch (a language picked, the tier chosen, the box) stops the countdown for good; a picked
// language becomes the preferred one at once, but a dismissed sheet answers the options it opened
// with; a ticked box remembers the sheet's options however it closes, and the next ask answers them
// without a sheet.
TEST(ProcessingOptionsSheetTest, TouchesStopTheCountdownAndTheBoxRemembersHoweverItCloses) {
  enum class Close { Start, Escape, Countdown };
  const struct {
    const char* name;
    bool pickGerman;
    bool chooseNow;
    bool tickBox;
    Close close;
    QString answered;
    std::optional<QString> remembered;  // none: the sheet asks again
  } cases[] = {
      {"untouched, the countdown ends", false, false, false, Close::Countdown, "French", std::nullopt},
      {"the tier chosen, then Start", false, true, false, Close::Start, "French", std::nullopt},
      {"a language picked, then Start", true, false, false, Close::Start, "German", std::nullopt},
      {"a language picked, then dismissed", true, false, false, Close::Escape, "French", std::nullopt},
      {"the box ticked, then Start", false, false, true, Close::Start, "French", "French"},
      {"the box ticked, then dismissed", false, false, true, Close::Escape, "French", "French"},
      {"a language and the box, dismissed", true, false, true, Close::Escape, "French", "German"},
  };
  const auto t = systemL10n();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prefs::useTemporaryFile();
    prefs::preferredLanguage.set(QStringLiteral("French"));
    QWidget window;
    window.resize(460, 900);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    apitest::Running<ProcessingOptions> asked(askProcessingOptions(&window));
    ProcessingOptionsSheet* sheet = nullptr;
    ASSERT_TRUE(qvtest::waitUntil([&] { return (sheet = window.findChild<ProcessingOptionsSheet*>()) != nullptr; }));
    // The test counts the seconds itself.
    for (auto* timer : sheet->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly)) timer->stop();
    ASSERT_TRUE(qvtest::waitForAnimations());

    if (c.pickGerman) {
      CardRow* languageRow = rowTitled(&window, t->minutesLanguage());
      ASSERT_TRUE(languageRow);
      QTest::mouseClick(languageRow, Qt::LeftButton);
      CardRow* german = nullptr;
      ASSERT_TRUE(qvtest::waitUntil([&] { return (german = rowTitled(&window, QStringLiteral("German"))) != nullptr; }));
      ASSERT_TRUE(qvtest::waitForAnimations());
      QTest::mouseClick(german, Qt::LeftButton);
      ASSERT_TRUE(qvtest::waitUntil([&] { return ProcessingOptionsSheetTestPeer::shownLanguage(sheet) == "German"; }));
      EXPECT_EQ(prefs::preferredLanguage.get(), std::optional<QString>("German")) << "the new preferred language";
    }
    if (c.chooseNow) sheet->findChildren<QRadioButton*>().value(0)->click();
    if (c.tickBox) sheet->findChild<QCheckBox*>()->click();

    const bool touched = c.pickGerman || c.chooseNow || c.tickBox;
    for (int i = 0; i < 20 && touched; ++i) ProcessingOptionsSheetTestPeer::tick(sheet);
    EXPECT_EQ(findByText<ui::Button>(sheet, t->startAction()) != nullptr, touched) << "the button stops counting";
    EXPECT_FALSE(asked.wait(50).finished) << "a touched sheet waits for the user";
    switch (c.close) {
      case Close::Start: findByText<ui::Button>(sheet, t->startAction())->click(); break;
      case Close::Escape:
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ui::Overlay::containing(sheet),
                        Qt::Key_Escape);
        break;
      case Close::Countdown:
        for (int i = 0; i < 15; ++i) ProcessingOptionsSheetTestPeer::tick(sheet);
        break;
    }
    const auto& outcome = asked.wait();
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome.value, (ProcessingOptions{c.answered, QStringLiteral("now")}));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !window.findChild<ProcessingOptionsSheet*>(); }));
    const std::optional<ProcessingOptions> saved = savedProcessingOptions();
    EXPECT_EQ(saved.has_value(), c.remembered.has_value());
    if (saved && c.remembered) {
      EXPECT_EQ(*saved, (ProcessingOptions{*c.remembered, QStringLiteral("now")}));
      // Asked again: answered at once, with no sheet.
      apitest::Running<ProcessingOptions> again(askProcessingOptions(&window));
      const auto& quick = again.wait(0);
      ASSERT_TRUE(quick.finished);
      EXPECT_EQ(*quick.value, *saved);
      EXPECT_FALSE(window.findChild<ProcessingOptionsSheet*>());
    }
  }
}
