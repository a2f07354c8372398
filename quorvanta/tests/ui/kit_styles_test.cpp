// The kit's widgets and the styles handed to them.

#include "ui/kit.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>

namespace {

// A caller hands a kit widget a style of its own, made from the kit's: the widget asks for the
// room that style gives and paints with that style's colours, in either theme.
TEST(KitStyles, AWidgetTakesTheStyleItIsHanded) {
  static constexpr auto T = ui::ColorRole::Tertiary;
  const struct {
    const char* name;
    std::function<QWidget*()> make;
    QSize size;    // an empty width is not checked
    QPoint inner;  // a point in the part painted in the tertiary colour
  } cases[] = {
      {"button",
       [] {
         return new ui::Button("Go", ui::derived(ui::st::filledButton, [](ui::ButtonStyle& s) {
                                 s.minHeight = 52;
                                 s.colors.background = T;
                               }));
       },
       {0, 52},
       {30, 3}},
      {"chip",
       [] {
         auto* chip = new ui::Chip("Mine", ui::Chip::Kind::Choice, ui::derived(ui::st::chip, [](ui::ChipStyle& s) {
                                     s.minHeight = 44;
                                     s.selectedBackground = T;
                                   }));
         chip->setChecked(true);
         return chip;
       },
       {0, 44},
       {30, 3}},
      {"icon button",
       [] {
         return new ui::IconButton(ui::Icon::Share, "Share",
                                   ui::derived(ui::st::iconButton, [](ui::IconButtonStyle& s) {
                                     s.diameter = 48;
                                     s.background = T;
                                   }));
       },
       {48, 48},
       {24, 4}},
      {"switch",
       [] {
         return new ui::Switch(ui::derived(ui::st::toggle, [](ui::SwitchStyle& s) {
           s.width = 64;
           s.trackOff = T;
         }));
       },
       {64, 32},
       {44, 16}},
      {"text field",
       [] {
         return new ui::TextField("Name", ui::derived(ui::st::textField, [](ui::TextFieldStyle& s) {
                                    s.boxHeight = 64;
                                    s.outline = T;
                                  }));
       },
       {0, ui::st::textField.labelTop + 64},
       {0, ui::st::textField.labelTop + 32}},
  };
  for (const auto mode : {ui::Theme::Mode::Light, ui::Theme::Mode::Dark}) {
    ui::Theme::install(mode);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (ui::Theme::isDark() ? ", dark" : ", light"));
      std::unique_ptr<QWidget> widget(c.make());
      const QSize hint = widget->sizeHint();
      if (c.size.width() > 0) EXPECT_EQ(hint.width(), c.size.width());
      EXPECT_EQ(hint.height(), c.size.height());
      widget->resize(hint);
      QImage image(widget->size(), QImage::Format_ARGB32);
      image.fill(Qt::transparent);
      widget->render(&image);
      EXPECT_EQ(image.pixelColor(c.inner).name(QColor::HexArgb).toStdString(),
                ui::Theme::scheme()[T].name(QColor::HexArgb).toStdString());
    }
  }
  ui::Theme::install(ui::Theme::Mode::Light);
}

}  // namespace
