// Renders the widget kit to PNG files (light and dark) so that it can be looked at.

#include "ui/kit.h"
#include "ui/action_sheet.h"

#include "tests/support/screen_test.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Builds pages of widgets in code and renders them to image files for a person to look at, with a
// few automatic checks on file size, pixels and tab sizes. gallery() and standardWidgets() each
// return a parentless page owned by a unique_ptr; what they create with new passes to that page
// through its layouts. Theme and text scale are shared by the whole process, so the tests set the
// theme before building a page, and those that change the scale put it back to 1.0. Colours passed
// as plain values are fixed while the page is built, which makes that order matter.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 8) {
  // The row has no parent yet; it takes ownership of its children through the layout and is itself
  // owned once the caller adds it to one.
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  for (QWidget* child : widgets) l->addWidget(child);
  // The stretch takes up the spare width, so the widgets stay together at the leading edge instead
  // of spreading out.
  l->addStretch(1);
  return w;
}

// The colour is given as a role, not as a fixed value, so the heading follows a later change of
// theme.
QWidget* section(const QString& title) {
  auto* l = ui::label(title, ui::TextStyle::TitleSmall);
  ui::setTextColor(l, ui::ColorRole::Primary);
  return l;
}

// The whole kit on one page.
std::unique_ptr<QWidget> gallery() {
  auto page = std::make_unique<QWidget>();
  page->setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(page.get());
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new ui::AppBar("Quorvanta");
  bar->setLeading(ui::Icon::ArrowBack, "Back");
  bar->addAction(ui::Icon::Search, "Search");
  bar->addAction(ui::Icon::Chat, "Ask");
  bar->addMenuEntry(ui::Icon::Groups, "Teams", 0);
  bar->addMenuEntry(ui::Icon::Settings, "Settings", 1);
  outer->addWidget(bar);

  auto* tabs = new ui::Tabs;
  tabs->addTab(new QWidget, "Minutes");
  tabs->addTab(new QWidget, "Transcript");
  // The tab pages are empty widgets; the fixed height leaves the rest of the page to the body.
  tabs->setFixedHeight(48);
  outer->addWidget(tabs);

  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(20, 16, 20, 16);
  col->setSpacing(12);
  outer->addWidget(body, 1);

  col->addWidget(section("Buttons"));
  auto* filled = new ui::Button("Email me a code");
  auto* tonal = new ui::Button("Tonal", ui::Button::Variant::Tonal);
  col->addWidget(row({filled, tonal}));
  auto* outlined = new ui::Button("Mark", ui::Button::Variant::Outlined);
  outlined->setIcon(ui::Icon::Star);
  auto* text = new ui::Button("Retry", ui::Button::Variant::Text);
  auto* busy = new ui::Button("Verify", ui::Button::Variant::Filled);
  // A busy button is disabled too and keeps its size, so it can stand in the row beside the
  // plainly disabled one.
  busy->setBusy(true);
  auto* disabled = new ui::Button("Off", ui::Button::Variant::Outlined);
  disabled->setEnabled(false);
  col->addWidget(row({outlined, text, busy, disabled}));
  auto* on = new ui::Switch;
  on->setChecked(true);
  col->addWidget(row({new ui::Switch, on}));

  col->addWidget(section("Chips"));
  // The value type is optional because "no team" is a value of its own here: std::nullopt belongs
  // to the "Personal" chip, so selecting it below checks that chip rather than clearing the row.
  auto* teams = new ui::ChipRow<std::optional<QString>>(ui::ChipRowBase::Mode::Choice, true);
  teams->setCompact(true);
  teams->addChip("Personal", std::nullopt, ui::Icon::Person);
  teams->addChip("Design team", "t1", ui::Icon::Groups);
  teams->addChip("Sales", "t2", ui::Icon::Groups);
  teams->setSelectedValue(std::nullopt);
  col->addWidget(teams);
  auto* filters = new ui::ChipRow<QString>(ui::ChipRowBase::Mode::Filter);
  filters->addChip("Open", "open");
  filters->addChip("Mine", "mine");
  filters->addChip("Overdue", "late");
  // A filter row takes a list, as several of its chips can be checked at once.
  filters->setSelectedValues({"open"});
  col->addWidget(filters);

  col->addWidget(section("Card and fields"));
  auto* card = new ui::Card(ui::Card::Variant::Filled);
  // This layout has no parent until addLayout() puts it into the card; only then do the widgets
  // added to it become the card's children.
  auto* cardRow = new QHBoxLayout;
  auto* cloud = new QLabel;
  // The icon becomes a pixmap in the scheme's colour of this moment. A later change of theme does
  // not repaint it, so the theme has to be installed before the page is built.
  cloud->setPixmap(ui::icon(ui::Icon::CloudOff, ui::Theme::scheme().onSurfaceVariant(), 24).pixmap(24, 24));
  auto* cardText = new QVBoxLayout;
  cardText->addWidget(ui::label("No connection", ui::TextStyle::TitleSmall));
  auto* sub = ui::label("Signing in needs the internet.", ui::TextStyle::BodySmall);
  ui::setTextColor(sub, ui::ColorRole::OnSurfaceVariant);
  cardText->addWidget(sub);
  cardRow->addWidget(cloud);
  cardRow->addSpacing(8);
  cardRow->addLayout(cardText, 1);
  cardRow->addWidget(new ui::Button("Retry", ui::Button::Variant::Text));
  card->contentLayout()->addLayout(cardRow);
  col->addWidget(card);

  auto* email = new ui::TextField("Email address");
  email->setLeadingIcon(ui::Icon::Mail);
  auto* filledField = new ui::TextField("Email address");
  filledField->setLeadingIcon(ui::Icon::Mail);
  filledField->setText("ada@example.com");
  auto* code = new ui::TextField("6-digit code");
  code->setLeadingIcon(ui::Icon::Pin);
  // One digit short, to go with the error text below it.
  code->setText("12345");
  code->setErrorText("Enter the 6-digit code.");
  col->addWidget(email);
  col->addWidget(filledField);
  col->addWidget(code);

  col->addWidget(section("Progress and level"));
  auto* ring = new ui::ProgressRing;
  auto* fraction = new ui::ProgressRing;
  fraction->setValue(0.65);
  auto* progress = new ui::ProgressBar;
  progress->setValue(0.42);
  progress->setFixedSize(220, 8);
  progress->setColor(ui::Theme::scheme().accent());
  col->addWidget(row({ring, fraction, progress}, 16));
  auto* meter = new ui::LevelMeter;
  QList<double> levels;
  // Sine times cosine stays within -1 and 1, so the levels stay between 0.05 and 0.95. For i = 0
  // the sine is 0 and the level 0.5; for i = 2 it is 0.5 + 0.45 * 0.985 * 0.896, about 0.90.
  for (int i = 0; i < 24; ++i) levels.append(0.5 + 0.45 * std::sin(i * 0.7) * std::cos(i * 0.23));
  meter->setLevels(levels);
  col->addWidget(row({meter}));
  // Pushes the floating buttons added after it to the bottom of the page, where the message bar's
  // strip has to move them.
  col->addStretch(1);

  auto* record = new ui::Button("Record meeting", ui::Button::Variant::Fab);
  record->setIcon(ui::Icon::Mic);
  record->setAccent(true);
  record->setTextWeight(700);
  auto* import = new ui::IconButton(ui::Icon::AudioFile, "Import a recording");
  import->setVariant(ui::IconButton::Variant::Surface);
  import->setDiameter(56);
  auto* self = new ui::IconButton(ui::Icon::SelfImprovement, "Note to self");
  self->setVariant(ui::IconButton::Variant::Surface);
  self->setDiameter(56);
  auto* fabs = new QHBoxLayout;
  fabs->setSpacing(12);
  // With the equal stretch after the last button, this centres the three.
  fabs->addStretch(1);
  fabs->addWidget(import);
  fabs->addWidget(record);
  fabs->addWidget(self);
  fabs->addStretch(1);
  col->addLayout(fabs);
  return page;
}

// The parameter is true for the dark theme and false for the light one.
class GalleryTest : public ::testing::TestWithParam<bool> {};

// The upright and the mirrored page are built separately, while the overlays share a third page,
// `screen`. There each layer is dismissed before the next one opens, and the sheet's and the
// dialog's closing animations are waited for, so that no layer shows in the image of the next.
TEST_P(GalleryTest, RendersEveryPieceOfTheKit) {
  const bool dark = GetParam();
  // Comes before gallery(), which reads colours from the current scheme as it builds.
  ui::Theme::install(dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
  const QString suffix = dark ? "dark" : "light";

  auto page = gallery();
  page->show();
  const QString path = qvtest::renderToPng(page.get(), "ui_gallery_" + suffix, QSize(460, 1000));
  // The size in bytes is a rough check that something was drawn; a file that was not written has
  // size 0 and fails as well.
  EXPECT_GT(QFileInfo(path).size(), 10000);

  // Right-to-left (Arabic, Hebrew, Urdu): the same page mirrored.
  auto mirrored = gallery();
  // Set on the page alone: child widgets without a direction of their own inherit it.
  mirrored->setLayoutDirection(Qt::RightToLeft);
  mirrored->show();
  qvtest::renderToPng(mirrored.get(), "ui_gallery_rtl_" + suffix, QSize(460, 1000));

  // Overlays: a sheet with a form, a message bar, a dialog.
  auto screen = gallery();
  screen->resize(460, 900);
  screen->show();
  auto* sheet = new ui::ResultSheet<bool>(screen.get());
  auto* content = new ui::SheetScaffold("Sign in to Quorvanta", QString("So that shared links keep working"));
  auto* field = new ui::TextField("Email address");
  field->setLeadingIcon(ui::Icon::Mail);
  content->addWidget(field);
  auto* send = new ui::Button("Email me a code");
  send->setAccent(true);
  content->addWidget(send);
  sheet->setContent(content);
  sheet->open();
  // Without the wait the image could show the sheet halfway through its slide.
  ASSERT_TRUE(qvtest::waitForAnimations());
  qvtest::renderToPng(screen.get(), "ui_sheet_" + suffix, QSize(460, 900));
  sheet->dismiss();
  ASSERT_TRUE(qvtest::waitForAnimations());

  // The page gives up a strip at its bottom for the message: its floating buttons move up.
  ui::showMessage(screen.get(), "No connection — check your internet and try again.", "Retry", [] {});
  qvtest::renderToPng(screen.get(), "ui_message_" + suffix, QSize(460, 1100));
  ui::MessageBar::current(screen.get())->dismiss();

  auto* dialog = new ui::ResultDialog<bool>(screen.get());
  dialog->setTitle("Keep what was captured?");
  dialog->setText("Only part of the meeting was recorded. You can keep what was captured or discard it.");
  // Each button carries the value that the dialog would complete with, here a bool to match
  // ResultDialog<bool>.
  dialog->addButton("Discard", false);
  dialog->addButton("Keep", true, ui::Button::Variant::Filled);
  dialog->open();
  ASSERT_TRUE(qvtest::waitForAnimations());
  qvtest::renderToPng(screen.get(), "ui_dialog_" + suffix, QSize(460, 900));
  dialog->dismiss();
  ASSERT_TRUE(qvtest::waitForAnimations());

  // The action sheet under its heading, with a subtitle and a destructive action.
  enum class Choice { Meeting, Remind, Delete };
  // The task is kept but not awaited. A QCoro task starts running when it is called, so the sheet
  // opens without co_await and the test can go on to look at it.
  auto chosen =
      ui::pickAction<Choice>(screen.get(),
                             {{ui::Icon::Document, "Open the meeting", "Planning review, 3 March", Choice::Meeting},
                              {ui::Icon::Calendar, "Remind me", {}, Choice::Remind},
                              {ui::Icon::Delete, "Delete", {}, Choice::Delete, ui::ActionTone::Destructive}},
                             {"Send the budget draft to Ada before Friday"});
  ASSERT_TRUE(qvtest::waitForAnimations());
  // pickAction() does not hand out its sheet, so it is searched for among the screen's children.
  // The type searched for has qsizetype as its result, not Choice.
  auto* actions = screen->findChild<ui::ResultSheet<qsizetype>*>();
  ASSERT_NE(actions, nullptr);
  EXPECT_EQ(actions->findChild<QLabel*>("qvLayerTitle")->text(), "Send the budget draft to Ada before Friday");
  qvtest::renderToPng(screen.get(), "ui_action_sheet_" + suffix, QSize(460, 900));
  actions->dismiss();
}

TEST(IconSheet, RendersEveryIcon) {
  ui::Theme::install(ui::Theme::Mode::Light);
  QWidget sheet;
  sheet.setAutoFillBackground(true);
  auto* grid = new QGridLayout(&sheet);
  // Bounds the loop: icons are drawn from value 1 up to Bookmark, so value 0 and values above
  // Bookmark are left out.
  const int last = int(ui::Icon::Bookmark);
  for (int i = 1; i <= last; ++i) {
    auto* l = new QLabel;
    l->setPixmap(ui::icon(static_cast<ui::Icon>(i), ui::Theme::scheme().onSurface(), 32).pixmap(32, 32));
    l->setAlignment(Qt::AlignCenter);
    // Eight icons to a row: icon 1 goes to row 0, column 0, icon 8 to row 0, column 7, and icon 9
    // to row 1, column 0.
    grid->addWidget(l, (i - 1) / 8, (i - 1) % 8);
  }
  const QString path = qvtest::renderToPng(&sheet, "ui_icons", QSize(460, 300));
  EXPECT_TRUE(QFileInfo::exists(path));
}

// The toolkit's own widgets as the kit dresses them: tabs, edits, scroll bars, a menu, a tooltip and
// coloured texts, enabled and disabled.
std::unique_ptr<QWidget> standardWidgets() {
  auto page = std::make_unique<QWidget>();
  page->setAutoFillBackground(true);
  auto* col = new QVBoxLayout(page.get());
  col->setContentsMargins(16, 16, 16, 16);
  col->setSpacing(10);

  auto* tabs = new ui::Tabs;
  tabs->addTab(new QWidget, "Minutes");
  tabs->addTab(new QWidget, "Transcript");
  tabs->addTab(new QWidget, "Tasks");
  // The tests rely on this index: they read tabRect(1) as the current tab and tabRect(0) as one
  // that is not.
  tabs->setCurrentIndex(1);
  tabs->setFixedHeight(56);
  col->addWidget(tabs);

  // FollowATheme clears the selection of the first QLineEdit it finds on the page, so this one,
  // which has the selection, must stay ahead of the others.
  auto* edit = new QLineEdit("Planning review");
  // Selects the first eight characters, "Planning", so that the selection colours show.
  edit->setSelection(0, 8);
  auto* hint = new QLineEdit;
  hint->setPlaceholderText("Search meetings");
  auto* off = new QLineEdit("Read only once signed out");
  off->setEnabled(false);
  col->addWidget(edit);
  col->addWidget(hint);
  col->addWidget(off);
  auto* time = new QTimeEdit(QTime(9, 30));
  // From here on this local variable hides the function section() in this scope.
  auto* section = new QCheckBox("Key points");
  section->setChecked(true);
  col->addWidget(row({time, section}, 16));
  auto* notes = new QPlainTextEdit("Ada opens the review.\nGrace asks about the budget.");
  notes->setFixedHeight(60);
  col->addWidget(notes);

  for (bool enabled : {true, false}) {
    auto* title = ui::label(enabled ? "Coloured title" : "Coloured title, disabled", ui::TextStyle::TitleMedium);
    ui::setTextColor(title, ui::ColorRole::Primary);
    title->setEnabled(enabled);
    auto* body = ui::label(enabled ? "Body text, weight 700" : "Body text, disabled", ui::TextStyle::BodyMedium);
    ui::setTextStyle(body, ui::TextStyle::BodyMedium, 700);
    body->setEnabled(enabled);
    col->addWidget(title);
    col->addWidget(body);
  }

  auto* area = new QScrollArea;
  auto* tall = new QWidget;
  // Larger than the area in both directions, 900 wide on a page rendered 460 wide and 600 tall in
  // a height of 140, so both scroll bars appear.
  tall->setMinimumSize(900, 600);
  auto* tallText = new QVBoxLayout(tall);
  auto* selectable = ui::label("A page wider and taller than its area", ui::TextStyle::BodyLarge);
  selectable->setTextInteractionFlags(Qt::TextSelectableByMouse);
  tallText->addWidget(selectable, 0, Qt::AlignTop);
  area->setWidget(tall);
  area->setFixedHeight(140);
  area->verticalScrollBar()->setValue(0);
  col->addWidget(area);
  col->addStretch(1);
  return page;
}

// The parameter picks the look: 0 is light, 1 is dark, 2 is light with the text scaled to 1.3.
class StandardWidgetsTest : public ::testing::TestWithParam<int> {};

// Renders the page, then a menu and a tooltip, which are windows of their own and so need their
// own images. Between them it draws the tab bar alone into memory to check the colour of the
// current tab's line.
TEST_P(StandardWidgetsTest, LookTheSameInEveryThemeAndTextSize) {
  const int variant = GetParam();
  const bool dark = variant == 1;
  ui::Theme::install(dark ? ui::Theme::Mode::Dark : ui::Theme::Mode::Light);
  ui::Theme::setTextScale(variant == 2 ? 1.3 : 1.0);
  const QString suffix = variant == 0 ? "light" : variant == 1 ? "dark" : "large";

  auto page = standardWidgets();
  page->show();
  qvtest::renderToPng(page.get(), "ui_standard_widgets_" + suffix, QSize(460, 700));
  // The current tab is marked in the primary colour: its title and the line under it.
  auto* bar = page->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  // Has the size of the bar, so a position in the bar is the same position in the image and
  // tabRect() can be used to pick pixels.
  QImage shot(bar->size(), QImage::Format_ARGB32_Premultiplied);
  shot.fill(ui::Theme::scheme().surface());
  bar->render(&shot);
  const QRect current = bar->tabRect(1);
  const QRgb primary = ui::Theme::scheme().primary().rgb();
  // QRect::bottom() is the last row inside the tab, so this samples the line under the title. The
  // next check takes the same row under tab 0, which must not be in the primary colour.
  EXPECT_EQ(shot.pixel(current.center().x(), current.bottom()), primary);
  EXPECT_NE(shot.pixel(bar->tabRect(0).center().x(), current.bottom()), primary);

  QMenu menu;
  menu.addAction("Rename");
  menu.addAction("Move to folder");
  menu.addSeparator();
  menu.addAction("Delete")->setEnabled(false);
  // popup() returns at once, where exec() would block the test until the menu closed.
  menu.popup(page->mapToGlobal(QPoint(40, 40)));
  ASSERT_TRUE(qvtest::waitUntil([&] { return menu.isVisible(); }));
  qvtest::renderToPng(&menu, "ui_standard_menu_" + suffix, menu.sizeHint());
  menu.close();

  auto* anchor = page->findChild<QLabel*>();  // a widget that wears no sheet of its own
  QToolTip::showText(anchor->mapToGlobal(QPoint(10, 10)), "Shown while the pointer rests", anchor);
  QWidget* tip = nullptr;
  // Qt shows the tooltip in a private top-level class, so it can only be found by its class name.
  // The search is repeated until it is visible, and `tip` keeps the widget for the rendering
  // below.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    return tip != nullptr;
  }));
  qvtest::renderToPng(tip, "ui_standard_tooltip_" + suffix, tip->sizeHint());
  QToolTip::hideText();
  ui::Theme::setTextScale(1.0);
}

// A page shown before the theme changes looks as one built in the new theme.
TEST(StandardWidgets, FollowATheme) {
  // Draws the page into memory for a comparison pixel by pixel. Both pages go through here, so a
  // difference comes from the pages and not from how they were captured.
  auto shot = [](QWidget* page) {
    page->findChild<QLineEdit*>()->deselect();  // a selection shows in the focused window only
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    page->render(&image);
    return image;
  };
  // The reference comes first: a page built while the dark theme is already installed.
  ui::Theme::install(ui::Theme::Mode::Dark);
  QImage built;
  {
    // Lives in this block only, so the reference page is gone before the second page is shown.
    auto fresh = standardWidgets();
    fresh->resize(460, 700);
    fresh->show();
    QTest::mouseClick(fresh.get(), Qt::LeftButton, {}, QPoint(4, 4));  // no keyboard focus ring
    QCoreApplication::processEvents();
    built = shot(fresh.get());
  }

  ui::Theme::setMode(ui::Theme::Mode::Light);
  auto page = standardWidgets();
  // The same size as the reference, as images of different sizes never compare equal.
  page->resize(460, 700);
  page->show();
  QCoreApplication::processEvents();
  // Switches the theme under a page already on screen, which is the case under test.
  ui::Theme::install(ui::Theme::Mode::Dark);
  // Written before the comparison, so the image is there to look at when the comparison fails.
  qvtest::renderToPng(page.get(), "ui_standard_widgets_switched_dark", QSize(460, 700));
  // QImage compares contents, so a single pixel left in a light colour fails the test.
  EXPECT_TRUE(shot(page.get()) == built);
  ui::Theme::setMode(ui::Theme::Mode::Light);
}

// A larger text size reaches the widgets already shown: the tabs are measured again.
TEST(StandardWidgets, FollowATextSize) {
  ui::Theme::install(ui::Theme::Mode::Light);
  // The expected size comes from a page built at 1.3; the second page is built at 1.0 and scaled
  // up afterwards.
  ui::Theme::setTextScale(1.3);
  QSize built;
  {
    auto fresh = standardWidgets();
    fresh->show();
    built = fresh->findChild<QTabBar*>()->tabRect(1).size();
  }
  ui::Theme::setTextScale(1.0);
  auto page = standardWidgets();
  page->show();
  QTabBar* bar = page->findChild<QTabBar*>();
  const QSize before = bar->tabRect(1).size();
  ui::Theme::setTextScale(1.3);
  // Read straight after the change with no turn of the event loop, so the new measure has to be in
  // place by the time it is asked for.
  EXPECT_EQ(bar->tabRect(1).size(), built);
  // Shows that the scale changes the tab's size at all; without this the check above would also
  // pass if the scale had no effect.
  EXPECT_NE(bar->tabRect(1).size(), before);
  ui::Theme::setTextScale(1.0);
}

// The names end up in the test names and must be unique within the suite. A value added to the
// list needs a name here too: 3 would also come out as "LargeText" and clash with 2.
INSTANTIATE_TEST_SUITE_P(Variants, StandardWidgetsTest, ::testing::Values(0, 1, 2), [](const auto& info) {
  return info.param == 0 ? "Light" : info.param == 1 ? "Dark" : "LargeText";
});

INSTANTIATE_TEST_SUITE_P(Themes, GalleryTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
