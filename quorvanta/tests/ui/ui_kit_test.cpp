// Behaviour of the widget kit: colours from the seed, awaited dialogs and sheets, the message bar,
// pull-to-refresh, rebuild-safe text fields, busy buttons and choice chips.

#include "ui/accessibility.h"
#include "ui/action_sheet.h"
#include "ui/kit.h"

#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"

#include "ui/file_dialogs.h"
#include "ui/navigator.h"

#include "tests/support/file_dialog_probe.h"
#include "tests/support/screen_test.h"
#include "tests/support/screen_variants.h"
#include "tests/support/window_probe.h"

#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QApplication>
#include <QClipboard>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace {

using namespace std::chrono_literals;

// Starts an awaited operation and keeps its result where the test can poll it; an operation
// without a result has one (std::monostate) once it has ended.
template <typename T>
using Outcome = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
template <typename T>
QCoro::Task<> storeResult(QCoro::Task<T> task, std::shared_ptr<std::optional<Outcome<T>>> out) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    *out = std::monostate{};
  } else {
    *out = co_await std::move(task);
  }
}
template <typename T>
std::shared_ptr<std::optional<Outcome<T>>> start(QCoro::Task<T>&& task) {
  auto out = std::make_shared<std::optional<Outcome<T>>>();
  storeResult(std::move(task), out);
  return out;
}

template <typename W>
W* findByText(QWidget* root, const QString& text) {
  for (W* w : root->findChildren<W*>())
    if (w->text() == text) return w;
  return nullptr;
}

// What has the keyboard, for a failure's message.
const char* keyboardAt() {
  QWidget* at = QApplication::focusWidget();
  return at ? at->metaObject()->className() : "nothing";
}

// The dialog that is open in the window (one that is closing may still exist for a moment).
ui::Dialog* openDialog(QWidget* window) {
  for (auto* d : window->findChildren<ui::Dialog*>())
    if (d->isOpen()) return d;
  return nullptr;
}

// ---- theme ------------------------------------------------------------------------------------------

TEST(ThemeColors, SchemesKeepTheSeedHueAndReadableContrast) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const ui::Scheme s = ui::schemeFromSeed(QColor::fromRgba(ui::kSeedColor), dark);
    const double seedHue = ui::oklchHue(QColor::fromRgba(ui::kSeedColor));
    EXPECT_NEAR(ui::oklchHue(s.primary()), seedHue, 6.0);
    EXPECT_NEAR(ui::oklchHue(s.primaryContainer()), seedHue, 6.0);
    EXPECT_GE(ui::contrastRatio(s.onSurface(), s.surface()), 7.0);
    EXPECT_GE(ui::contrastRatio(s.onPrimary(), s.primary()), 4.5);
    EXPECT_GE(ui::contrastRatio(s.onPrimaryContainer(), s.primaryContainer()), 4.5);
    EXPECT_GE(ui::contrastRatio(s.onSurfaceVariant(), s.surfaceVariant()), 4.5);
    EXPECT_GE(ui::contrastRatio(s.inverseOnSurface(), s.inverseSurface()), 4.5);
    EXPECT_GE(ui::contrastRatio(s[ui::ColorRole::OnError], s.error()), 4.5);
    // The accent is the seed in light, a light tone of its hue in dark.
    if (!dark) EXPECT_EQ(s.accent(), QColor::fromRgba(ui::kSeedColor));
    EXPECT_NEAR(ui::oklchHue(s.accent()), seedHue, 6.0);
    EXPECT_EQ(ui::relativeLuminance(s.surface()) < 0.2, dark);
  }
  const ui::Scheme light = ui::schemeFromSeed(QColor::fromRgba(ui::kSeedColor), false);
  const ui::Scheme dark = ui::schemeFromSeed(QColor::fromRgba(ui::kSeedColor), true);
  EXPECT_GT(ui::relativeLuminance(dark.primary()), ui::relativeLuminance(light.primary()));
  // The surface tiers differ visibly from one another.
  EXPECT_NE(light.surfaceContainerLow(), light.surfaceContainerHighest());
}

// Every colour that the screens set text or icons in, against every background it is set on:
// 4.5:1 for text (WCAG 1.4.3); icons and large text need 3:1, which the same table covers.
TEST(ThemeColors, TextAndIconColoursReadOnTheirBackgrounds) {
  using R = ui::ColorRole;
  const R surfaces[] = {R::Surface, R::SurfaceBright, R::SurfaceContainerLowest, R::SurfaceContainerLow,
                        R::SurfaceContainer, R::SurfaceContainerHigh, R::SurfaceContainerHighest};
  const R onSurfaces[] = {R::OnSurface, R::OnSurfaceVariant, R::Outline, R::Primary, R::Secondary,
                          R::Tertiary, R::Error, R::Accent};
  const std::pair<R, R> onFills[] = {
      {R::OnPrimary, R::Primary},
      {R::OnPrimaryContainer, R::PrimaryContainer},
      {R::OnSecondary, R::Secondary},
      {R::OnSecondaryContainer, R::SecondaryContainer},
      {R::OnTertiary, R::Tertiary},
      {R::OnTertiaryContainer, R::TertiaryContainer},
      {R::OnError, R::Error},
      {R::OnErrorContainer, R::ErrorContainer},
      {R::OnSurfaceVariant, R::SurfaceVariant},
      {R::InverseOnSurface, R::InverseSurface},
      {R::InversePrimary, R::InverseSurface},  // a message bar's action
      {R::OnAccent, R::Accent},
  };
  for (const bool dark : {false, true}) {
    const ui::Scheme s = ui::schemeFromSeed(QColor::fromRgba(ui::kSeedColor), dark);
    auto check = [&](R text, QColor background, const QString& on) {
      EXPECT_GE(ui::contrastRatio(s[text], background), 4.5)
          << (dark ? "dark " : "light ") << ui::roleName(text) << " on " << on.toStdString();
    };
    for (R text : onSurfaces)
      for (R background : surfaces) check(text, s[background], ui::roleName(background));
    for (const auto& [text, background] : onFills) check(text, s[background], ui::roleName(background));
    // Badges and avatars: the accent on a wash of itself.
    for (double wash : {0.12, 0.15})
      check(R::Accent, ui::blend(s.surface(), s.accent(), wash), QString("accent at %1 %").arg(wash * 100));
    // Fixed colours (the speakers') are given the nearest readable tone of their hue.
    for (QRgb speaker : {0xFF4F46E5, 0xFF0D9488, 0xFFB45309, 0xFFBE185D, 0xFF4338CA, 0xFF15803D}) {
      const QColor fixed = QColor::fromRgba(speaker);
      for (const QColor& background : {s.surface(), ui::blend(s.surface(), fixed, 0.1)}) {
        const QColor shown = ui::readableOn(fixed, background);
        EXPECT_GE(ui::contrastRatio(shown, background), 4.5) << fixed.name().toStdString();
        EXPECT_NEAR(ui::oklchHue(shown), ui::oklchHue(fixed), 8.0) << fixed.name().toStdString();
        if (ui::contrastRatio(fixed, background) >= 4.5) EXPECT_EQ(shown, fixed);
      }
    }
  }
}

TEST(ThemeColors, TonesFollowLightnessForAnySeed) {
  const QRgb seeds[] = {ui::kSeedColor, 0xFFD32F2F, 0xFF2E7D32, 0xFFF9A825, 0xFF00897B};
  for (QRgb seed : seeds) {
    SCOPED_TRACE(QColor::fromRgba(seed).name().toStdString());
    const ui::TonalPalette p = ui::TonalPalette::fromColor(QColor::fromRgba(seed));
    double previous = -1;
    for (int tone : {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99, 100}) {
      const double y = ui::relativeLuminance(p.tone(tone));
      EXPECT_GT(y, previous) << "tone " << tone;
      previous = y;
    }
    // Tone 50 is CIE L* 50, a relative luminance of about 0.184.
    EXPECT_NEAR(ui::relativeLuminance(p.tone(50)), 0.184, 0.01);
    EXPECT_NEAR(ui::oklchHue(p.tone(40)), ui::oklchHue(QColor::fromRgba(seed)), 8.0);
  }
}

TEST(ThemeInstall, AppliesTheSchemeToTheApplicationAndFollowsTheMode) {
  ui::Theme::install(ui::Theme::Mode::Dark);
  EXPECT_TRUE(ui::Theme::isDark());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), ui::Theme::scheme().surface());
  QSignalSpy changed(ui::Theme::instance(), &ui::Theme::changed);
  ui::Theme::setMode(ui::Theme::Mode::Light);
  EXPECT_FALSE(ui::Theme::isDark());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), ui::Theme::scheme().onSurface());

  // A coloured label follows the theme through its role.
  QWidget host;
  auto* text = ui::label(QStringLiteral("<b>not bold</b>"), ui::TextStyle::TitleLarge, &host);
  ui::setTextColor(text, ui::ColorRole::Primary);
  host.show();
  text->ensurePolished();
  EXPECT_EQ(text->textFormat(), Qt::PlainText);
  EXPECT_EQ(text->palette().color(QPalette::WindowText), ui::Theme::scheme().primary());
  ui::Theme::setMode(ui::Theme::Mode::Dark);
  EXPECT_EQ(text->palette().color(QPalette::WindowText), ui::Theme::scheme().primary());
  ui::Theme::setMode(ui::Theme::Mode::Light);

  // Disabled, coloured text of any role takes the one disabled colour: the text colour, faded.
  auto* warning = ui::label(QStringLiteral("warning"), ui::TextStyle::BodyMedium, &host);
  ui::setTextColor(warning, ui::ColorRole::Error);
  for (QLabel* label : {text, warning}) {
    label->setEnabled(false);
    label->ensurePolished();
    const QColor disabled = label->palette().color(QPalette::Disabled, QPalette::WindowText);
    EXPECT_EQ(disabled.rgb(), ui::Theme::scheme().onSurface().rgb()) << label->text().toStdString();
    EXPECT_NEAR(disabled.alphaF(), 0.38, 0.01) << label->text().toStdString();
    label->setEnabled(true);
  }
  EXPECT_EQ(warning->palette().color(QPalette::WindowText), ui::Theme::scheme().error());
}

// ---- widgets in a window -------------------------------------------------------------------------

class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::Theme::install(ui::Theme::Mode::Light);
    window = std::make_unique<QWidget>();
    window->resize(460, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(KitTest, ConfirmCompletesWithTheAnswer) {
  enum class Act { Confirm, Cancel, Escape, Scrim };
  const struct {
    Act act;
    bool expected;
  } cases[] = {{Act::Confirm, true}, {Act::Cancel, false}, {Act::Escape, false}, {Act::Scrim, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.act));
    auto answer = start(ui::confirm(window.get(), "Delete?", "It cannot be undone.", "Delete", "Cancel", true));
    auto* dialog = window->findChild<ui::Dialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    switch (c.act) {
      case Act::Confirm: QTest::mouseClick(findByText<ui::Button>(dialog, "Delete"), Qt::LeftButton); break;
      case Act::Cancel: QTest::mouseClick(findByText<ui::Button>(dialog, "Cancel"), Qt::LeftButton); break;
      case Act::Escape: QTest::keyClick(dialog, Qt::Key_Escape); break;
      case Act::Scrim: QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4)); break;
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, c.expected);
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChild<ui::Dialog*>() == nullptr; }));
  }
}

// A layer holds the focus only to hear its keys: the keyboard's ring never goes round it (the whole
// window). A question hands the focus to its first answer, the one that changes nothing, and rings
// it; a sheet hands it to its first control.
TEST_F(KitTest, TheFocusRingMarksALayersControlNeverTheWholeWindow) {
  auto* page = new ui::Button("Delete account", ui::Button::Variant::Outlined, window.get());
  page->move(24, 24);
  page->show();
  page->setFocus(Qt::TabFocusReason);
  QTest::keyClick(page, Qt::Key_F20);  // the keyboard is in use
  const auto ring = [&] {
    QWidget* r = ui::focusRingOf(window.get());
    return r && r->isVisible() ? r->geometry() : QRect();
  };
  const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); };
  ASSERT_TRUE(qvtest::waitUntil([&] { return ring().contains(inWindow(page)); }));

  auto answer = start(ui::confirm(page, "Delete account?", "It cannot be undone.", "Delete", "Cancel", true));
  ui::Dialog* dialog = openDialog(window.get());
  ASSERT_NE(dialog, nullptr);
  auto* cancel = findByText<ui::Button>(dialog, "Cancel");
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == cancel; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
  ASSERT_TRUE(qvtest::waitUntil([&] { return ring().contains(inWindow(cancel)); }));
  EXPECT_LT(ring().width(), window->width() / 2);
  QTest::keyClick(cancel, Qt::Key_Tab);
  auto* confirm = findByText<ui::Button>(dialog, "Delete");
  ASSERT_TRUE(qvtest::waitUntil([&] { return ring().contains(inWindow(confirm)); }));
  QTest::keyClick(confirm, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), cancel) << "Tab stays in the question";
  QTest::keyClick(cancel, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return answer->has_value(); }));
  EXPECT_EQ(**answer, false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == page && ring().contains(inWindow(page)); }));

  auto* sheet = new ui::BottomSheet(page);
  auto* content = new QWidget;
  auto* choice = new ui::Button("Large", ui::Button::Variant::Text);
  (new QVBoxLayout(content))->addWidget(choice);
  sheet->setContent(content);
  auto closed = start(sheet->exec());
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == choice; }))
      << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
  ASSERT_TRUE(qvtest::waitUntil([&] { return ring().contains(inWindow(choice)); }));
  QTest::keyClick(choice, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), choice) << "Tab stays in the sheet";
  QTest::keyClick(choice, Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return closed->has_value(); }));
}

// A click on a layer between its controls (a sheet's margin, a question's text) leaves the keyboard
// where it was: Enter still sends the field it is in. The layer itself is no place for the keyboard.
TEST_F(KitTest, AClickBetweenALayersControlsLeavesTheKeyboardOnItsField) {
  auto* page = new ui::Button("Rename", ui::Button::Variant::Outlined, window.get());
  page->show();
  auto* sheet = new ui::BottomSheet(page);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 24);
  auto* field = new ui::TextField("Search or type a name");
  column->addWidget(field);
  QSignalSpy submitted(field, &ui::TextField::submitted);
  sheet->setContent(content);
  sheet->setInitialFocus(field->lineEdit());
  auto closed = start(sheet->exec());
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == field->lineEdit(); }));
  // Once it has slid in, the sheet is where a click finds it.
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return content->mapTo(window.get(), QPoint(0, content->height())).y() <= window->height(); }));
  field->setText("Walker");
  QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(QApplication::focusWidget(), field->lineEdit()) << "the keyboard went to " << keyboardAt();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(submitted.count(), 1);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return closed->has_value(); }));

  auto answer = start(ui::confirm(page, "Delete account?", "It cannot be undone.", "Delete", "Cancel", true));
  ui::Dialog* dialog = openDialog(window.get());
  ASSERT_NE(dialog, nullptr);
  auto* cancel = findByText<ui::Button>(dialog, "Cancel");
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == cancel; }));
  QTest::mouseClick(cancel->parentWidget(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(QApplication::focusWidget(), cancel) << "the keyboard went to " << keyboardAt();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return answer->has_value(); }));
}

// A layer does not take the click that opened it. The second click of a double click on a button
// that opens a sheet lands on the sheet as it comes in (its scrim at first, a row once it has slid
// under the pointer) and does nothing; the user's own click on the row, later, picks it.
TEST_F(KitTest, ASheetDoesNotTakeTheDoubleClickThatOpenedIt) {
  auto* opener = new ui::Button("Finish", ui::Button::Variant::Filled, window.get());
  opener->setGeometry(24, window->height() - 72, 240, 48);  // where the sheet's row comes to lie
  opener->show();
  ui::ResultSheet<int>* sheet = nullptr;
  ui::Button* row = nullptr;
  std::shared_ptr<std::optional<std::optional<int>>> picked;
  QObject::connect(opener, &ui::Button::clicked, window.get(), [&] {
    sheet = new ui::ResultSheet<int>(window.get());
    auto* content = new QWidget;
    row = new ui::Button("Spanish", ui::Button::Variant::Text);
    row->setMinimumHeight(96);
    (new QVBoxLayout(content))->addWidget(row);
    QObject::connect(row, &ui::Button::clicked, sheet, [open = sheet] { open->done(1); });
    sheet->setContent(content);
    picked = start(sheet->exec());
  });
  QWindow* handle = window->windowHandle();
  const auto inWindow = [&](QWidget* w) { return w->mapTo(window.get(), w->rect().center()); };
  const auto stillOpen = [&] { return sheet && sheet->isOpen() && picked && !picked->has_value(); };

  // Both clicks at once, as the pointer gives them: the sheet opens on the first.
  QTest::mouseDClick(handle, Qt::LeftButton, {}, inWindow(opener));
  QCoreApplication::processEvents();
  ASSERT_TRUE(stillOpen()) << "the second click closed or answered the sheet";
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return picked->has_value(); }));
  ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChildren<ui::Overlay*>().isEmpty(); }));
  sheet = nullptr;

  // The second click comes while the sheet has slid in under the pointer: 100 ms after the first
  // in the pointer's time, however long the sheet took on this machine.
  QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(opener), 10);
  QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(opener), 10);
  QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;  // QTest would space the next click out
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(qvtest::waitForAnimations());
  const QPoint onRow = inWindow(row);
  QWidget* under = window->childAt(onRow);
  ASSERT_TRUE(under == row || row->isAncestorOf(under)) << "the sheet's row lies under the pointer";
  QTest::mouseClick(handle, Qt::LeftButton, {}, onRow, 100);
  QCoreApplication::processEvents();
  EXPECT_TRUE(stillOpen()) << "the second click of the double click picked the row";
  QTest::mouseClick(handle, Qt::LeftButton, {}, onRow);
  ASSERT_TRUE(qvtest::waitUntil([&] { return picked->has_value(); }));
  EXPECT_EQ(**picked, std::optional(1));
}

// A page does not pass on the double click that closed it. The first click of a double click
// closes the page (its Finish) and the second lands where Record stands on the page below: that
// press was aimed at Finish and does nothing, by the pointer's own clock. The keyboard and
// assistive technology's press are never held back; the user's next click works.
TEST_F(KitTest, APageDoesNotPassOnTheDoubleClickThatClosedIt) {
  Navigator navigator;
  auto* home = new QWidget;
  auto* record = new ui::Button("Record meeting", ui::Button::Variant::Filled, home);
  record->setGeometry(24, 700, 240, 48);
  navigator.setRoot(home);
  navigator.resize(460, 800);
  navigator.show();
  navigator.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
  QSignalSpy recorded(record, &ui::Button::clicked);
  auto* page = new Page;
  auto* finish = new ui::Button("Finish", ui::Button::Variant::Filled, page);
  finish->setGeometry(record->geometry());
  QObject::connect(finish, &ui::Button::clicked, page, [page] { page->finish(); });
  auto closed = start(navigator.push(page));
  ASSERT_EQ(navigator.currentWidget(), page);

  QWindow* pointer = navigator.windowHandle();
  const QPoint spot = record->geometry().center();
  const ulong interval = ulong(QApplication::doubleClickInterval());
  const ulong at = QTest::lastMouseTimestamp + 10 * interval;  // a sequence of its own
  const auto clickAt = [&](ulong time) {  // pressed at `time` in the pointer's clock, released 1 ms later
    QTest::lastMouseTimestamp = time - 1;
    QTest::mousePress(pointer, Qt::LeftButton, {}, spot, 1);
    QTest::mouseRelease(pointer, Qt::LeftButton, {}, spot, 1);
  };
  clickAt(at);
  ASSERT_EQ(navigator.currentWidget(), home) << "the first click closed the page";
  ASSERT_TRUE(qvtest::waitUntil([&] { return closed->has_value(); }));
  clickAt(at + 80);
  EXPECT_EQ(recorded.count(), 0) << "the second click of the double click pressed Record";

  // Within the same interval, the keyboard and a reader's press act at once.
  record->setFocus(Qt::TabFocusReason);
  QTest::keyClick(record, Qt::Key_Space);
  EXPECT_EQ(recorded.count(), 1) << "the keyboard was held back";
  QAccessibleInterface* described = QAccessible::queryAccessibleInterface(record);
  ASSERT_TRUE(described && described->actionInterface());
  described->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(qvtest::waitUntil([&] { return recorded.count() == 2; })) << "a reader's press was held back";

  clickAt(at + 80 + interval + 50);
  EXPECT_EQ(recorded.count(), 3) << "a click of the user's own after the double click";
}

// A choice sheet opens with the keyboard on the choice made now, in view however long the list,
// whether its choices are the kit's rows or radio buttons; none made, on the first. A sheet whose
// first control is no choice (a form with choices further down) opens on that control.
TEST_F(KitTest, AChoiceSheetOpensOnTheChoiceMade) {
  enum class Rows { Kit, Radio, Form };
  const struct {
    Rows rows;
    int count;
    int chosen;   // -1: none
    int focused;  // -1: the form's first control
  } cases[] = {{Rows::Kit, 3, 1, 1},
               {Rows::Kit, 40, 35, 35},
               {Rows::Kit, 3, -1, 0},
               {Rows::Radio, 3, 2, 2},
               {Rows::Form, 3, 2, -1}};
  window->resize(460, 480);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.rows) << " " << c.count << " " << c.chosen);
    auto* sheet = new ui::ResultSheet<int>(window.get());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    ui::Button* form = nullptr;
    if (c.rows == Rows::Form) {
      form = new ui::Button("Minutes language", ui::Button::Variant::Text);
      column->addWidget(form);
    }
    QList<QWidget*> choices;
    for (int i = 0; i < c.count; ++i) {
      const QString name = QStringLiteral("Choice %1").arg(i);
      if (c.rows == Rows::Kit) {
        auto* row = new ui::Card(ui::Card::Variant::Filled);
        row->setClickable(true);
        row->setAccessibleName(name);
        ui::setAccessibleRole(row, QAccessible::RadioButton);
        ui::setAccessibleChecked(row, i == c.chosen);
        row->contentLayout()->addWidget(ui::label(name, ui::TextStyle::BodyLarge));
        choices << row;
      } else {
        auto* radio = new QRadioButton(name);
        radio->setChecked(i == c.chosen);
        choices << radio;
      }
      column->addWidget(choices.last());
    }
    sheet->setContent(content);
    auto picked = start(sheet->exec());
    ASSERT_TRUE(qvtest::waitForAnimations());
    QWidget* expected = c.focused < 0 ? static_cast<QWidget*>(form) : choices[c.focused];
    EXPECT_EQ(window->focusWidget(), expected) << "the keyboard is on " << keyboardAt();
    EXPECT_EQ(expected->visibleRegion().boundingRect().size(), expected->size()) << "it is in view";
    sheet->dismiss();
    ASSERT_TRUE(qvtest::waitUntil([&] { return picked->has_value(); }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChildren<ui::Overlay*>().isEmpty(); }));
  }
}

// A menu of choices opens with the keyboard on the one checked now; a menu of plain actions on its
// first.
TEST_F(KitTest, AMenuOpensOnItsCheckedEntry) {
  auto* anchor = new ui::Button("Sort", ui::Button::Variant::Text, window.get());
  anchor->show();
  for (const int checked : {1, 2, -1}) {
    SCOPED_TRACE(checked);
    QList<QAction*> actions;
    for (const char* name : {"Newest first", "Oldest first", "By title"}) {
      actions << new QAction(QString::fromLatin1(name), anchor);
      actions.last()->setCheckable(checked >= 0);
      actions.last()->setChecked(actions.size() - 1 == checked);
    }
    QPointer<ui::PopupMenu> menu = ui::popupMenu(anchor, actions);
    EXPECT_EQ(window->focusWidget(), menu->entries()[std::max(checked, 0)]) << "the keyboard is on " << keyboardAt();
    menu->dismiss();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !menu; }));
    qDeleteAll(actions);
  }
}

// As a layer closes, the keyboard goes back to the control that opened it; when that has gone, or
// when no control had the keyboard (a sheet that came up with its page), to the page's first
// control, never nowhere.
TEST_F(KitTest, TheKeyboardComesBackToThePageWhenALayerCloses) {
  auto* first = new ui::Button("Search", ui::Button::Variant::Text, window.get());
  first->setGeometry(24, 24, 200, 48);
  first->show();
  enum class Before { Opener, Nothing, OpenerGone };
  for (const Before before : {Before::Opener, Before::Nothing, Before::OpenerGone}) {
    SCOPED_TRACE(int(before));
    auto* opener = new ui::Button("Rename", ui::Button::Variant::Outlined, window.get());
    opener->setGeometry(24, 96, 200, 48);
    opener->show();
    if (before == Before::Nothing) {
      if (QWidget* had = window->focusWidget()) had->clearFocus();
    } else {
      opener->setFocus(Qt::TabFocusReason);
    }
    auto answer = start(ui::confirm(window.get(), "Delete?", "It cannot be undone.", "Delete", "Cancel"));
    ui::Dialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    if (before == Before::OpenerGone) delete std::exchange(opener, nullptr);
    QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(qvtest::waitUntil([&] { return answer->has_value(); }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChildren<ui::Overlay*>().isEmpty(); }));
    EXPECT_EQ(window->focusWidget(), before == Before::Opener ? static_cast<QWidget*>(opener) : first)
        << "the keyboard is on " << keyboardAt();
    delete opener;
  }
}

// The question before deleting the account as the keyboard meets it, the ring on its first answer.
TEST_F(KitTest, RenderingsOfAQuestionWithTheKeyboardOnItsFirstAnswer) {
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    window->resize(look.size);
    auto t = l10n(window.get());
    auto page = std::make_unique<ui::Button>(t->deleteAccountAction(), ui::Button::Variant::Outlined, window.get());
    page->move(24, 24);
    page->show();
    page->setFocus(Qt::TabFocusReason);
    QTest::keyClick(page.get(), Qt::Key_F20);  // the keyboard is in use
    auto answer = start(ui::confirm(page.get(), t->deleteAccountTitle(), t->deleteAccountBody(), t->delete_(),
                                    t->cancel(), true));
    ui::Dialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    auto* cancel = findByText<ui::Button>(dialog, t->cancel());
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QWidget* ring = ui::focusRingOf(window.get());
      return ring && ring->isVisible() && QApplication::focusWidget() == cancel &&
             ring->geometry().contains(QRect(cancel->mapTo(window.get(), QPoint(0, 0)), cancel->size()));
    }));
    ASSERT_TRUE(qvtest::waitForAnimations());  // the scrim has faded in
    qvtest::renderToPng(window.get(), QStringLiteral("ui_confirm_keyboard") + QString::fromLatin1(look.suffix),
                        look.size);
    QTest::keyClick(cancel, Qt::Key_Escape);
    ASSERT_TRUE(qvtest::waitUntil([&] { return answer->has_value(); }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog(window.get()) == nullptr; }));
  });
}

TEST_F(KitTest, AskTextReturnsTypedTextOrNothing) {
  auto typed = start(ui::askText(window.get(), "Rename", "Title", "", "Save", "Cancel"));
  auto* dialog = window->findChild<ui::Dialog*>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr) << QApplication::focusWidget();
  QTest::keyClicks(QApplication::focusWidget(), "Weekly sync");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return typed->has_value(); }));
  EXPECT_EQ(**typed, std::optional<QString>("Weekly sync"));

  auto cancelled = start(ui::askText(window.get(), "Rename", "Title", "Old", "Save", "Cancel"));
  ASSERT_NE(openDialog(window.get()), nullptr);
  QTest::mouseClick(findByText<ui::Button>(openDialog(window.get()), "Cancel"), Qt::LeftButton);
  ASSERT_TRUE(qvtest::waitUntil([&] { return cancelled->has_value(); }));
  EXPECT_EQ(**cancelled, std::nullopt);
}

TEST_F(KitTest, SheetCompletesWithItsValueWhenSwipedAwayAndWhenItsWindowGoes) {
  enum class Choice { Left, Right };
  auto openSheet = [&] {
    auto* sheet = new ui::ResultSheet<Choice>(window.get());
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* pick = new ui::Button("Pick");
    layout->addWidget(ui::label("Choose"));
    layout->addWidget(pick);
    QObject::connect(pick, &ui::Button::clicked, sheet, [sheet] { sheet->done(Choice::Right); });
    sheet->setContent(content);
    return std::pair{sheet, start(sheet->exec())};
  };

  auto pickedOpened = openSheet();
  auto* picked = pickedOpened.first;
  auto pickedResult = pickedOpened.second;
  QTest::mouseClick(findByText<ui::Button>(picked, "Pick"), Qt::LeftButton);
  ASSERT_TRUE(qvtest::waitUntil([&] { return pickedResult->has_value(); }));
  EXPECT_EQ(**pickedResult, std::optional(Choice::Right));

  auto swipedOpened = openSheet();
  auto* swiped = swipedOpened.first;
  auto swipedResult = swipedOpened.second;
  QWidget* surface = swiped->surface();
  ASSERT_TRUE(qvtest::waitUntil([&] { return surface->geometry().bottom() <= swiped->height(); }));
  QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(20, 10));
  QTest::mouseMove(surface, QPoint(20, 200));
  QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(20, 200));
  ASSERT_TRUE(qvtest::waitUntil([&] { return swipedResult->has_value(); }));
  EXPECT_EQ(**swipedResult, std::nullopt);

  auto orphanOpened = openSheet();
  auto orphanResult = orphanOpened.second;
  window.reset();
  ASSERT_TRUE(qvtest::waitUntil([&] { return orphanResult->has_value(); }));
  EXPECT_EQ(**orphanResult, std::nullopt);
}

TEST_F(KitTest, SheetStaysAnchoredAboveTheBottomWhenTheWindowShrinks) {
  auto* sheet = new ui::BottomSheet(window.get());
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  for (int i = 0; i < 4; ++i) layout->addWidget(new ui::TextField(QString("Field %1").arg(i)));
  sheet->setContent(content);
  sheet->open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return sheet->surface()->geometry().bottom() == sheet->height() - 1; }));
  for (int height : {420, 200}) {
    window->resize(460, height);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->height(), height);
    EXPECT_EQ(sheet->surface()->geometry().bottom(), height - 1);
    EXPECT_GE(sheet->surface()->geometry().top(), 0);
  }
  sheet->dismiss();
}

TEST_F(KitTest, MessageBarShowsOneAtATimeRunsItsActionAndHidesItself) {
  int undone = 0;
  ui::showMessage(window.get(), "First");
  ui::MessageBar* second = ui::showMessage(window.get(), "Deleted", "Undo", [&undone] { ++undone; });
  EXPECT_EQ(ui::MessageBar::current(window.get()), second);
  EXPECT_EQ(second->text(), "Deleted");
  int shown = 0;
  for (auto* bar : window->findChildren<ui::MessageBar*>()) shown += bar->isVisible() ? 1 : 0;
  EXPECT_EQ(shown, 1);  // the first one is gone
  QTest::mouseClick(findByText<ui::Button>(second, "Undo"), Qt::LeftButton);
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(ui::MessageBar::current(window.get()), nullptr);

  EXPECT_EQ(window->contentsMargins(), QMargins());  // the strip it took is given back
}

TEST_F(KitTest, MessageBarCoversNoControlBelongsToItsPageAndTimesOut) {
  auto* navigator = new Navigator;
  auto* root = new QVBoxLayout(window.get());
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(navigator);
  navigator->show();
  auto* home = new QWidget;
  auto* column = new QVBoxLayout(home);
  column->addStretch();
  auto* record = new ui::Button("Record", ui::Button::Variant::Fab);
  column->addWidget(record, 0, Qt::AlignHCenter);
  navigator->setRoot(home);
  root->activate();
  auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(window.get(), QPoint()), w->size()); };
  const QRect recordAlone = inWindow(record);

  // On a page: the page's controls move up out of its way, and come back after it.
  ui::MessageBar* bar = ui::showMessage(record, "No connection — check your internet and try again.", "Retry", [] {});
  ASSERT_TRUE(qvtest::waitUntil([&] { return inWindow(record).top() < recordAlone.top(); }));
  EXPECT_TRUE(bar->isVisible());
  EXPECT_FALSE(bar->geometry().intersects(inWindow(record)));
  EXPECT_EQ(bar->owner(), home);
  bar->dismiss();
  ASSERT_TRUE(qvtest::waitUntil([&] { return inWindow(record) == recordAlone; }));

  // A page whose content cannot shrink gives up no more than it can: the window keeps its size.
  const QSize windowSize = window->size();
  record->setMinimumHeight(window->height() - 2 * column->contentsMargins().bottom());
  bar = ui::showMessage(record, "Saved");
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), windowSize);
  bar->dismiss();
  record->setMinimumHeight(0);
  ASSERT_TRUE(qvtest::waitUntil([&] { return inWindow(record) == recordAlone; }));

  // Over a sheet: clear of the sheet's surface, where its last row is.
  auto* sheet = new ui::BottomSheet(home);
  auto* content = new ui::SheetScaffold("Share");
  auto* lastRow = new ui::Button("Copy link", ui::Button::Variant::Text);
  content->addWidget(lastRow);
  sheet->setContent(content);
  sheet->open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return sheet->isOpen() && sheet->surface()->isVisible(); }));
  bar = ui::showMessage(lastRow, "Copied");
  EXPECT_EQ(bar->owner(), sheet);
  EXPECT_FALSE(bar->geometry().intersects(inWindow(sheet->surface())));
  EXPECT_FALSE(bar->geometry().intersects(inWindow(lastRow)));
  sheet->dismiss();  // the message goes with the sheet
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(window.get()) == nullptr; }));

  // A page's message still shown when a sheet opens stays above the sheet, clear of its surface
  // (the sheet's button is not covered), and goes back to its page's strip once the sheet closed.
  bar = ui::showMessage(record, "Saved to Documents", {}, {}, 60'000);
  ASSERT_TRUE(qvtest::waitUntil([&] { return inWindow(record).top() < recordAlone.top(); }));
  const QRect onPage = bar->geometry();
  sheet = new ui::BottomSheet(home);
  content = new ui::SheetScaffold("What goes in the file?");
  auto* exportButton = new ui::Button("Export", ui::Button::Variant::Filled);
  content->addWidget(exportButton);
  sheet->setContent(content);
  sheet->open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return sheet->isOpen() && sheet->surface()->isVisible(); }));
  ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet has risen
  EXPECT_EQ(ui::MessageBar::current(window.get()), bar);
  EXPECT_FALSE(bar->geometry().intersects(inWindow(sheet->surface())));
  EXPECT_FALSE(bar->geometry().intersects(inWindow(exportButton)));
  sheet->dismiss();
  ASSERT_TRUE(qvtest::waitUntil([&] { return bar->geometry() == onPage; }));
  bar->dismiss();
  ASSERT_TRUE(qvtest::waitUntil([&] { return inWindow(record) == recordAlone; }));

  // A message stays with its page: another page on top takes it away, and a page that is not
  // on screen shows none.
  ui::showMessage(record, "Meeting deleted");
  auto pushed = start(navigator->push(new Page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !home->isVisible(); }));
  EXPECT_EQ(ui::MessageBar::current(window.get()), nullptr);
  ui::showMessage(record, "Reloaded behind the page");
  EXPECT_EQ(ui::MessageBar::current(window.get()), nullptr);
  navigator->pop();
  ASSERT_TRUE(qvtest::waitUntil([&] { return pushed->has_value() && home->isVisible(); }));

  // Anchored on the window (a page that closes hands its message on): it stays over the pages.
  bar = ui::showMessage(window.get(), "Draft saved");
  EXPECT_EQ(bar->owner(), navigator);
  auto again = start(navigator->push(new Page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !home->isVisible(); }));
  EXPECT_EQ(ui::MessageBar::current(window.get()), bar);
  navigator->pop();
  ASSERT_TRUE(qvtest::waitUntil([&] { return again->has_value(); }));
  bar->dismiss();

  // The pointer resting on a message does not keep it.
  bar = ui::showMessage(record, "Saved", {}, {}, 600);
  QTest::mouseMove(bar, bar->rect().center());
  QEnterEvent enter(QPointF(bar->rect().center()), QPointF(bar->rect().center()), QPointF(bar->mapToGlobal(bar->rect().center())));
  QApplication::sendEvent(bar, &enter);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(window.get()) == nullptr; }, 3000));
}

// A message that has gone stays gone when a sheet opens: it is neither shown nor raised above the
// sheet, while the one on screen is.
TEST_F(KitTest, AGoneMessageStaysUnderASheetThatOpens) {
  QPointer<ui::MessageBar> gone = ui::showMessage(window.get(), "Deleted", "Undo", [] {});
  gone->dismiss();  // still there until its deletion comes round
  ui::MessageBar* shown = ui::showMessage(window.get(), "Saved", {}, {}, 60'000);
  auto* sheet = new ui::BottomSheet(window.get());
  sheet->setContent(ui::label("Share"));
  sheet->open();
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->isVisible());
  const QObjectList& stack = window->children();  // in stacking order
  EXPECT_LT(stack.indexOf(gone.data()), stack.indexOf(sheet));
  EXPECT_GT(stack.indexOf(shown), stack.indexOf(sheet));
  EXPECT_TRUE(shown->isVisible());
  sheet->dismiss();
  shown->dismiss();
}

// A message's time runs from when it was shown and starts again, in full, at its first frame: a
// program too busy to draw it at once still shows it its whole time, and a message that is never
// drawn still goes.
TEST_F(KitTest, MessageBarStaysItsFullTimeFromItsFirstFrameAndGoesUndrawn) {
  constexpr int kDurationMs = 1200;  // long enough that a frame let through is drawn well within it
  constexpr int kHeldMs = 300;
  // Holds back the bar's frames while `held`; counts those it holds and those it lets through,
  // and times from the first one it lets through.
  struct FrameGate : QObject {
    bool held = true;
    int heldFrames = 0;
    int drawnFrames = 0;
    QElapsedTimer sinceDrawn;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() != QEvent::Paint) return false;
      ++(held ? heldFrames : drawnFrames);
      if (!held && !sinceDrawn.isValid()) sinceDrawn.start();
      return held;
    }
  } gate;
  QElapsedTimer sinceShown;
  sinceShown.start();
  ui::MessageBar* bar = ui::showMessage(window.get(), "Saved", {}, {}, kDurationMs);
  bar->installEventFilter(&gate);
  // When it went, from when it was shown and from its first frame.
  std::optional<qint64> goneSinceShown;
  qint64 goneSinceDrawn = -1;
  QObject::connect(bar, &ui::MessageBar::dismissed, [&] {
    goneSinceShown = sinceShown.elapsed();
    if (gate.sinceDrawn.isValid()) goneSinceDrawn = gate.sinceDrawn.elapsed();
  });
  ASSERT_TRUE(qvtest::waitUntil([&] { return gate.heldFrames > 0; }));
  // Time itself is tested here: the first frame is held back for a part of the message's time.
  qvtest::settle(int(std::max<qint64>(0, kHeldMs - sinceShown.elapsed())));
  ASSERT_FALSE(goneSinceShown);
  EXPECT_EQ(ui::MessageBar::current(window.get()), bar);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(gate.drawnFrames, 0);

  // Drawn at last: still there after its time since it was shown, as it stays its full time from
  // that frame; then it goes by itself.
  gate.held = false;
  bar->update();
  ASSERT_TRUE(qvtest::waitUntil([&] { return goneSinceShown.has_value(); }, 5 * kDurationMs));
  EXPECT_GT(gate.drawnFrames, 0) << "it went before its first frame";
  EXPECT_GE(*goneSinceShown, kDurationMs + kHeldMs / 2);
  // The timer may fire a little early (coarse timers).
  EXPECT_GE(goneSinceDrawn, kDurationMs - 100);

  // Never drawn (its window is hidden): it goes after its time since it was shown.
  QWidget hidden;
  sinceShown.restart();
  bar = ui::showMessage(&hidden, "Saved", {}, {}, kDurationMs);
  ASSERT_EQ(ui::MessageBar::current(&hidden), bar);
  EXPECT_FALSE(bar->isVisible());
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(&hidden) == nullptr; }, 5 * kDurationMs));
  EXPECT_GE(sinceShown.elapsed(), kDurationMs - 100);
}

// How a message looks over a sheet, in every look: a page's message that was on screen when a sheet
// opened over the page, and a sheet's own message. Either sits clear of the sheet's surface, inside
// the window, and reads in the interface's direction.
TEST(MessageBarLooks, AboveAnOpenSheet) {
  enum class Share { Pdf, Transcript, FollowUp };
  enum class Whose { Page, Sheet };
  for (const Whose whose : {Whose::Page, Whose::Sheet}) {
    const auto make = [whose]() -> QWidget* {
      auto* navigator = new Navigator;
      auto* page = new Page;
      auto t = l10n(page);
      const ui::PageFrame frame = ui::pageFrame(page, "Budget sync", backButtonTooltip(*t), ui::metrics::formColumn);
      auto* text =
          ui::label("We agreed the budget. Dana sends it after the review with finance.", ui::TextStyle::BodyLarge);
      text->setWordWrap(true);
      text->setAlignment(Qt::AlignTop);
      text->setContentsMargins(
          ui::metrics::sides(ui::metrics::pagePadding, ui::metrics::pageTop, ui::metrics::pageEnd));
      frame.body->addWidget(text);
      ui::addFabRow(frame.outer, new ui::Button(t->share(), ui::Button::Variant::Fab));
      navigator->setRoot(page);
      // Once the window shows: the message and the sheet, in the order of the case.
      QTimer::singleShot(0, page, [page, whose] {
        auto t = l10n(page);
        if (whose == Whose::Page)
          ui::showMessage(
              page, t->shareChoiceSavedTo("Documents"), t->shareChoiceOpen(), [] {}, 60'000);
        start(ui::pickAction<Share>(page,
                                    {{ui::Icon::Document, t->sharePdfTitle(), {}, Share::Pdf},
                                     {ui::Icon::Copy, t->shareTranscriptMd(), {}, Share::Transcript},
                                     {ui::Icon::Mail, t->followupDraftTitle(), {}, Share::FollowUp}},
                                    {t->share()}));
        if (whose == Whose::Sheet)
          ui::showMessage(ui::Overlay::topmost(page->window())->surface(), t->copiedToClipboard(), {}, {}, 60'000);
      });
      return navigator;
    };
    const auto ready = [](QWidget* navigator) {
      const ui::Overlay* sheet = ui::Overlay::topmost(navigator->window());
      return sheet && sheet->isOpen() && ui::MessageBar::current(navigator) != nullptr;
    };
    const auto seen = [whose](QWidget* navigator) {
      QWidget* window = navigator->window();
      const ui::Overlay* sheet = ui::Overlay::topmost(window);
      ui::MessageBar* bar = ui::MessageBar::current(window);
      ASSERT_TRUE(sheet && bar);
      EXPECT_EQ(bar->owner() == sheet, whose == Whose::Sheet);
      const QRect surface(sheet->surface()->mapTo(window, QPoint()), sheet->surface()->size());
      EXPECT_FALSE(bar->geometry().intersects(surface));
      EXPECT_TRUE(window->rect().contains(bar->geometry()));
      const QObjectList& stack = window->children();
      EXPECT_GT(stack.indexOf(bar), stack.indexOf(sheet)) << "above the sheet's scrim";
      EXPECT_EQ(bar->layoutDirection(), QApplication::layoutDirection());
      // The text keeps the same margin from the bar's leading edge in either direction.
      const QLabel* text = findByText<QLabel>(bar, bar->text());
      ASSERT_TRUE(text);
      EXPECT_EQ(qvtest::fromStartEdge(bar, text->geometry()), ui::st::messageBar.margins.left());
    };
    qvtest::renderVariants(whose == Whose::Page ? "ui_message_page_under_sheet" : "ui_message_sheet_own", make, ready,
                           seen);
  }
}

TEST_F(KitTest, RefreshRunsOnF5AndOnOverDragAtTheTopOnly) {
  auto* scroll = new QScrollArea;
  auto* content = new QWidget;
  content->setMinimumHeight(3000);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  auto* area = new ui::RefreshArea(scroll);
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(area);
  ASSERT_TRUE(qvtest::waitUntil([&] { return area->isVisible(); }));
  int runs = 0;
  area->setOnRefresh([&runs]() -> QCoro::Task<> {
    ++runs;
    co_await sleepFor(300ms);
  });

  QTest::keyClick(window.get(), Qt::Key_F5);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(area->isRefreshing());
  EXPECT_TRUE(area->isIndicatorShown());
  QTest::keyClick(window.get(), Qt::Key_F5);  // while one runs: ignored
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !area->isRefreshing(); }));
  EXPECT_FALSE(area->isIndicatorShown());

  auto wheelUp = [&](int notches) {
    for (int i = 0; i < notches; ++i) {
      QWheelEvent e(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(scroll->viewport(), &e);
    }
  };
  scroll->verticalScrollBar()->setValue(1000);
  wheelUp(1);  // scrolls the content, no refresh
  EXPECT_EQ(runs, 1);
  EXPECT_LT(scroll->verticalScrollBar()->value(), 1000);

  scroll->verticalScrollBar()->setValue(0);
  wheelUp(1);  // a small pull springs back
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(area->isIndicatorShown());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !area->isIndicatorShown(); }));
  wheelUp(3);  // a full pull refreshes
  EXPECT_EQ(runs, 2);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !area->isRefreshing(); }));

  // Not while a sheet covers the list.
  auto* sheet = new ui::BottomSheet(window.get());
  sheet->setContent(ui::label("Sheet"));
  sheet->open();
  QTest::keyClick(window.get(), Qt::Key_F5);
  EXPECT_EQ(runs, 2);
  sheet->dismiss();
}

TEST_F(KitTest, AppBarMenuReportsTheChosenEntryAndRebuilds) {
  enum class Entry { Teams, Settings, People };
  enum class Other { Teams, Settings };
  ui::AppBar bar("Home");
  bar.addAction(ui::Icon::Search, "Search");
  bar.addMenuEntry(ui::Icon::Groups, "Teams", Entry::Teams);
  bar.addMenuEntry(ui::Icon::Settings, "Settings", Entry::Settings);
  QList<Entry> chosen;
  bar.onMenuChosen<Entry>(&bar, [&](Entry entry) { chosen << entry; });
  int others = 0;
  bar.onMenuChosen<Other>(&bar, [&](Other) { ++others; });
  ASSERT_NE(bar.menu(), nullptr);
  ASSERT_EQ(bar.menu()->actions().size(), 2);
  EXPECT_EQ(bar.menu()->actions()[1]->text(), "Settings");
  bar.menu()->actions()[1]->trigger();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0], Entry::Settings);
  EXPECT_EQ(others, 0) << "a value of another type is not taken for one of its own";

  bar.clearActions();
  EXPECT_EQ(bar.menu(), nullptr);
  bar.addMenuEntry(ui::Icon::Person, "People", Entry::People);
  EXPECT_EQ(bar.menu()->actions().size(), 1);
}

TEST_F(KitTest, AppBarKeepsItsStartMarginInEitherDirection) {
  auto* column = new QVBoxLayout(window.get());
  auto* bar = new ui::AppBar("Home");
  bar->addAction(ui::Icon::Search, "Search");
  column->addWidget(bar);
  column->addStretch();
  const auto* title = bar->findChild<QLabel*>();
  ASSERT_TRUE(title);
  const QWidget* back = bar->setLeading(ui::Icon::ArrowBack, "Back");
  // Turned right to left after it was laid out, as a change of language does, and back.
  for (const auto direction : {Qt::LeftToRight, Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    // The back button is already there: only the change of direction can move its margin.
    bar->setLayoutDirection(direction);
    bar->layout()->activate();
    EXPECT_EQ(qvtest::fromStartEdge(bar, back->geometry()), ui::st::appBar.marginsBack.left());
    bar->clearLeading();
    bar->layout()->activate();
    EXPECT_EQ(qvtest::fromStartEdge(bar, title->geometry()), ui::st::appBar.margins.left());
    back = bar->setLeading(ui::Icon::ArrowBack, "Back");
    bar->layout()->activate();
    EXPECT_EQ(qvtest::fromStartEdge(bar, back->geometry()), ui::st::appBar.marginsBack.left());
  }
}

// Each kit widget asks for the room its style gives it; its painting reads the same style.
TEST_F(KitTest, KitWidgetsAskForTheRoomTheirStylesGive) {
  ui::Chip filter("Only mine", ui::Chip::Kind::Filter);
  const int plain = filter.sizeHint().width();
  filter.setChecked(true);  // the check mark takes its room at the start
  EXPECT_EQ(filter.sizeHint().width() - plain, ui::st::chip.iconSize + ui::st::chip.iconGap - ui::st::chip.padding / 2);
  EXPECT_GE(filter.sizeHint().height(), ui::st::chip.minHeight);
  filter.setCompact(true);
  EXPECT_GE(filter.sizeHint().height(), ui::st::compactChip.minHeight);
  EXPECT_LT(filter.sizeHint().height(), ui::st::chip.minHeight);

  ui::Button fab("Record", ui::Button::Variant::Fab), text("Ok", ui::Button::Variant::Text);
  EXPECT_GE(fab.sizeHint().height(), ui::st::fabButton.minHeight);
  EXPECT_EQ(text.sizeHint().width(), ui::st::textButton.minWidth);
  EXPECT_EQ(ui::Switch().sizeHint(), QSize(ui::st::toggle.width, ui::st::toggle.height));

  ui::TextField field;
  field.setLabel("Name");
  EXPECT_EQ(field.sizeHint().height(), ui::st::textField.labelTop + ui::st::textField.boxHeight);
  field.setErrorText("Required");
  EXPECT_EQ(field.sizeHint().height(),
            ui::st::textField.labelTop + ui::st::textField.boxHeight + ui::st::textField.errorHeight);
  field.setBorderless(true);
  EXPECT_EQ(field.sizeHint().height(), ui::st::textField.borderlessHeight);

  EXPECT_EQ(ui::AppBar("Home").height(), ui::st::appBar.height);
  EXPECT_EQ(ui::ProgressBar().height(), ui::st::progressBar.height);
}

TEST_F(KitTest, ToolTipsShowTheirTextAsItIs) {
  auto* column = new QVBoxLayout(window.get());
  auto* bar = new ui::AppBar("Home");
  column->addWidget(bar);
  column->addStretch();
  for (const QString text : {"<b>Ann</b> & <i>co</i>", "Send Ann's items", "a < b > c", "<p>x</p>\nline two"}) {
    SCOPED_TRACE(text.toStdString());
    QList<QWidget*> tipped{bar->setLeading(ui::Icon::ArrowBack, text), bar->addAction(ui::Icon::Share, text)};
    bar->addMenuEntry(ui::Icon::Settings, "Settings", 0);
    bar->setMenuTooltip(text);
    for (auto* b : bar->findChildren<ui::IconButton*>())
      if (b->accessibleName() == text && !tipped.contains(b)) tipped << b;
    ASSERT_EQ(tipped.size(), 3) << "back, action and menu";
    for (QWidget* w : tipped) EXPECT_EQ(qvtest::toolTipShown(w), text);
    bar->clearActions();
  }
}

TEST_F(KitTest, AFileDialogOutlivesThePageItWasOpenedFor) {
  auto* page = new QWidget(window.get());
  const auto saved = qvtest::closePageUnderFileDialog<QString>(
      window.get(), page, [page] { return ui::chooseFileToSave(page, "Save a copy", "copy.txt"); });
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(*saved.value, QString());

  // A dialog that closes with its window answers nothing.
  auto other = std::make_unique<QWidget>();
  other->show();
  apitest::Running<QStringList> picking(ui::chooseFilesToOpen(other.get(), "Open", "*.txt", true));
  ASSERT_TRUE(qvtest::waitUntil([&] { return other->findChild<QFileDialog*>() != nullptr; }));
  other.reset();
  ASSERT_TRUE(picking.wait().ok());
  EXPECT_TRUE(picking.wait().value->isEmpty());
}

TEST_F(KitTest, SetTextIfChangedKeepsCursorAndFocus) {
  auto* layout = new QVBoxLayout(window.get());
  auto* field = new ui::TextField("Title");
  auto* notes = new QPlainTextEdit;
  layout->addWidget(field);
  layout->addWidget(notes);
  ASSERT_TRUE(qvtest::waitUntil([&] { return notes->isVisible(); }));

  field->lineEdit()->setFocus();
  QTest::keyClicks(field->lineEdit(), "hello");
  field->lineEdit()->setCursorPosition(2);
  EXPECT_FALSE(field->setTextIfChanged("hello"));
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);
  EXPECT_TRUE(field->setTextIfChanged("hello world"));
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 2);
  EXPECT_TRUE(field->lineEdit()->hasFocus());
  EXPECT_TRUE(field->setTextIfChanged("h"));
  EXPECT_EQ(field->lineEdit()->cursorPosition(), 1);

  notes->setFocus();
  QTest::keyClicks(notes, "line one");
  QTextCursor c = notes->textCursor();
  c.setPosition(4);
  notes->setTextCursor(c);
  EXPECT_FALSE(ui::setTextIfChanged(notes, "line one"));
  EXPECT_TRUE(ui::setTextIfChanged(notes, "line one\nline two"));
  EXPECT_EQ(notes->textCursor().position(), 4);
  EXPECT_TRUE(notes->hasFocus());
}

// A field's maximum length holds what the user types or pastes, never what the program set: an edit
// that goes past it keeps what fits (whole characters) and says so under the field until the next
// edit; a text set longer stays whole and is not made longer.
TEST_F(KitTest, ATextFieldCutsOnlyTheUsersEditAtItsLengthAndSaysSo) {
  auto* layout = new QVBoxLayout(window.get());
  auto* field = new ui::TextField("Name");
  layout->addWidget(field);
  layout->addStretch(1);
  const QString note = QStringLiteral("Ten characters at most.");
  field->setMaxLength(10, note);
  ASSERT_TRUE(qvtest::waitUntil([&] { return field->isVisible(); }));
  field->lineEdit()->setFocus();
  const int plainHeight = field->sizeHint().height();

  enum class How { Type, Paste };
  const struct {
    const char* name;
    QString before;  // set by the program
    int cursor;
    How how;
    QString input;
    QString after;
    bool cut;
  } cases[] = {
      {"typed past the end", "", 0, How::Type, "abcdefghijkl", "abcdefghij", true},
      {"pasted in the middle", "xy", 1, How::Paste, "0123456789AB", "x01234567y", true},
      {"pasted within the limit", "xy", 2, How::Paste, "01234567", "xy01234567", false},
      {"a character cut whole", "", 0, How::Paste, QStringLiteral("abcdefghi\U0001F600"), "abcdefghi", true},
      {"set longer, kept whole", "abcdefghijklmn", 14, How::Paste, "", "abcdefghijklmn", false},
      {"set longer, made no longer", "abcdefghijklmn", 14, How::Type, "Z", "abcdefghijklmn", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText(c.before);
    field->lineEdit()->setCursorPosition(c.cursor);
    QSignalSpy edited(field, &ui::TextField::textEdited);
    QSignalSpy changed(field, &ui::TextField::textChanged);
    if (c.how == How::Type) {
      QTest::keyClicks(field->lineEdit(), c.input);
    } else if (!c.input.isEmpty()) {
      QGuiApplication::clipboard()->setText(c.input);
      QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    }
    EXPECT_EQ(field->text(), c.after);
    if (!edited.isEmpty()) EXPECT_EQ(edited.last().at(0).toString(), c.after) << "the edit is told as kept";
    if (!changed.isEmpty()) EXPECT_EQ(changed.last().at(0).toString(), c.after) << "the change is told as kept";
    EXPECT_EQ(field->cutNote(), c.cut ? note : QString());
    EXPECT_EQ(field->lineEdit()->accessibleDescription(), c.cut ? note : QString());
    EXPECT_EQ(field->sizeHint().height() > plainHeight, c.cut) << "the note has a line of its own";
    // The next edit that fits takes the note away.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(field->cutNote(), QString());
    EXPECT_EQ(field->sizeHint().height(), plainHeight);
  }

  // Rendered with the note under a cut paste.
  field->setText(QString());
  QGuiApplication::clipboard()->setText(QStringLiteral("A name longer than ten"));
  QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(field->cutNote(), note);
  qvtest::renderToPng(window.get(), QStringLiteral("kit_text_field_cut_note"), {460, 160});
}

TEST_F(KitTest, BusyButtonIsDisabledAndRestoresItsEnabledState) {
  const struct {
    bool enabledBefore;
    bool enabledWhileBusy;
    bool expectedAfter;
  } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
  for (const auto& c : cases) {
    ui::Button button("Send");
    QSignalSpy clicks(&button, &ui::Button::clicked);
    const QSize size = button.sizeHint();
    button.setEnabled(c.enabledBefore);
    button.setBusy(true);
    if (c.enabledWhileBusy) button.setEnabled(true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.sizeHint(), size);
    button.click();
    EXPECT_EQ(clicks.count(), 0);
    button.setBusy(false);
    EXPECT_EQ(button.isEnabled(), c.expectedAfter);
  }
}

TEST_F(KitTest, ChoiceChipsKeepOneSelectedAndReportOnlyChanges) {
  using TeamId = std::optional<QString>;  // none for "Personal"
  auto* row = new ui::ChipRow<TeamId>(ui::ChipRowBase::Mode::Choice, true, window.get());
  row->addChip("Personal", std::nullopt, ui::Icon::Person);
  row->addChip("Design", "t1", ui::Icon::Groups);
  row->addChip("Sales", "t2", ui::Icon::Groups);
  row->addChip("R&D", "t3", ui::Icon::Groups);  // a name from the service: shown as is, no Alt+D
  EXPECT_TRUE(row->chips()[3]->shortcut().isEmpty());
  row->setSelectedValue(std::nullopt);
  row->show();
  EXPECT_EQ(row->selectedValue(), std::make_optional(TeamId())) << "the none chip is selected";
  QList<TeamId> chosen;
  row->onChosen(row, [&chosen](const TeamId& id) { chosen << id; });
  row->chips()[0]->click();  // the selected one again
  EXPECT_EQ(chosen.count(), 0);
  EXPECT_TRUE(row->chips()[0]->isChecked());
  row->chips()[2]->click();
  ASSERT_EQ(chosen.count(), 1);
  EXPECT_EQ(chosen[0], TeamId("t2"));
  EXPECT_EQ(row->selectedValue(), std::optional<TeamId>("t2"));
  EXPECT_FALSE(row->chips()[0]->isChecked());

  auto* filters = new ui::ChipRow<QString>(ui::ChipRowBase::Mode::Filter, false, window.get());
  filters->addChip("Open", "open");
  filters->addChip("Mine", "mine");
  filters->chips()[0]->click();
  filters->chips()[1]->click();
  EXPECT_EQ(filters->selectedValues(), (QStringList{"open", "mine"}));
}

// A chip of a row that was cleared lives on until the event loop deletes it; a click on it then,
// or an index of no chip, chooses nothing and reads no value.
TEST_F(KitTest, ChipRowsIgnoreAChipNoLongerInTheRow) {
  for (const auto mode : {ui::ChipRowBase::Mode::Choice, ui::ChipRowBase::Mode::Filter}) {
    SCOPED_TRACE(mode == ui::ChipRowBase::Mode::Choice ? "choice" : "filter");
    auto* row = new ui::ChipRow<int>(mode, false, window.get());
    QList<int> chosen;
    row->onChosen(row, [&chosen](int value) { chosen << value; });
    row->addChip("One", 1);
    row->addChip("Two", 2);
    row->show();
    QPointer<ui::Chip> old = row->chips()[1];
    row->clear();
    row->addChip("Three", 3);
    ASSERT_TRUE(old);
    old->click();
    emit row->chosenAt(-1);
    emit row->chosenAt(1);
    EXPECT_TRUE(chosen.isEmpty()) << chosen.first();
    row->chips()[0]->click();
    EXPECT_EQ(chosen, QList<int>{3});
  }
}

}  // namespace
