#pragma once
// Chips: choice chips (one of a row is selected) and filter chips (any number, with a check
// mark), alone or in a row that keeps the choice.
//
// Usage:
//   auto* teams = new ui::ChipRow<std::optional<QString>>(ui::ChipRowBase::Mode::Choice, /*scrolling=*/true);
//   teams->addChip(tr("Personal"), std::nullopt, ui::Icon::Person);
//   for (const auto& t : teamList) teams->addChip(t.name, t.id, ui::Icon::Groups);
//   teams->setSelectedValue(currentTeamId);          // no signal
//   teams->onChosen(this, [this](const std::optional<QString>& id) { _pickTeam(id); });
//   teams->clear();                                  // rebuild the row on the next refresh
//                                                    // (the focus goes on to the new chip of the same value)
//
//   auto* c = new ui::Chip(tr("Only mine"), ui::Chip::Kind::Filter);  // a lone filter chip
//   connect(c, &ui::Chip::toggled, this, ...);
//   c->setCompact(true);                             // 28 high, 12 px label
//   c->setStyle(myChipStyle);                        // or a style of its own, made from a kit's
//   c->setSelectedColors(ui::Theme::scheme().accent(), Qt::white);
//
// Choosing the selected chip of a choice row again keeps it selected (no signal).

#include <QAbstractButton>
#include <QList>
#include <optional>

#include "ui/icons.h"
#include "ui/theme.h"

class QHBoxLayout;
class QScrollArea;

namespace ui {

// A chip's look, read by both its size hint and its painting: its measures, then its colours
// unselected (no fill) and selected (no outline), as roles of the theme's scheme.
struct ChipStyle {
  int minHeight;  // the chip's height, unless its label's line needs more...
  int labelRoom;  // ...which is the line's height and this much
  int padding;    // the label from the chip's ends; a leading icon stands at half of it
  int iconSize;   // the leading icon (a filter chip's check mark)
  int iconGap;    // the leading icon and the label
  qreal radius;
  TextStyle textSize;  // the label's size (in the label style's face)
  ColorRole foreground;
  ColorRole icon;
  ColorRole border;
  ColorRole selectedBackground;
  ColorRole selectedForeground;  // the label and the icon
  StateLayers states = st::states;
};

namespace st {
inline constexpr ChipStyle chip{.minHeight = 32,
                                .labelRoom = 10,
                                .padding = 16,
                                .iconSize = 18,
                                .iconGap = 8,
                                .radius = 8,
                                .textSize = TextStyle::LabelLarge,
                                .foreground = ColorRole::OnSurfaceVariant,
                                .icon = ColorRole::Primary,
                                .border = ColorRole::OutlineVariant,
                                .selectedBackground = ColorRole::SecondaryContainer,
                                .selectedForeground = ColorRole::OnSecondaryContainer};
inline constexpr ChipStyle compactChip = derived(chip, [](ChipStyle& s) {
  s.minHeight = 28;
  s.padding = 10;
  s.iconSize = 16;
  s.textSize = TextStyle::LabelMedium;
});
}  // namespace st

class Chip : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Kind { Choice, Filter };
  explicit Chip(const QString& text, Kind kind = Kind::Choice, QWidget* parent = nullptr);
  Chip(const QString& text, Kind kind, const ChipStyle& style, QWidget* parent = nullptr);
  void setIcon(Icon icon);
  void setStyle(const ChipStyle& style);
  using QAbstractButton::setStyle;
  void setCompact(bool compact);  // the kit's compact style, or its regular one
  // Selected fill and label instead of the style's (an invalid colour keeps the style's).
  void setSelectedColors(QColor background, QColor foreground);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  // Where the chip's parts stand along its leading-to-trailing line, from its leading end.
  struct Layout {
    QFont font;
    Icon icon;      // None: no leading icon
    int iconStart;  // the leading icon's start
    int textStart;  // the label's start; it runs to the padding before the trailing end
    QSize natural;  // the whole label shown
  };
  Layout layout() const;
  QFont labelFont() const;
  Icon leadingIcon() const;
  bool _keyboardFocus = false;
  Kind _kind;
  Icon _icon = Icon::None;
  ChipStyle _st;
  QColor _selBackground, _selForeground;
};

// A frameless area in `parent` that scrolls the chips in `inner` sideways with no scroll bars
// shown; the chips, not the area, take the focus, and the area scrolls to the focused one. The
// vertical wheel scrolls it sideways; an end with chips beyond it fades them out under a chevron
// that scrolls them in when clicked (children of the area named "chipRowLeftEnd" and
// "chipRowRightEnd").
QScrollArea* chipScrollArea(QWidget* inner, QWidget* parent);
// Scrolls such an area until `chip` is in view clear of its ends, in either direction of the layout.
void revealChip(QScrollArea* area, QWidget* chip);

// The untyped part of a chip row: the chips, their layout and the choice among them. A screen
// uses ChipRow<T> below, whose chips carry values of its own type.
class ChipRowBase : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Choice, Filter };

  QList<Chip*> chips() const { return _chips; }
  void setCompact(bool compact);
  void setSpacing(int px);

 signals:
  // Choice: the index of the newly chosen chip. Filter: the toggled chip's index.
  void chosenAt(qsizetype index);

 protected:
  ChipRowBase(Mode mode, bool scrolling, QWidget* parent);
  // Adds a chip at the end; `takeFocus` gives it the keyboard at once.
  Chip* appendChip(const QString& text, Icon icon, bool takeFocus);
  // Removes every chip; answers the index of the one that had the focus, or -1.
  qsizetype removeChips();

 private:
  Mode _mode;
  bool _compact = false;
  QList<Chip*> _chips;
  QHBoxLayout* _layout;
  QScrollArea* _scroll = nullptr;
};

template <typename T>
class ChipRow : public ChipRowBase {
 public:
  explicit ChipRow(Mode mode = Mode::Choice, bool scrolling = false, QWidget* parent = nullptr)
      : ChipRowBase(mode, scrolling, parent) {}

  Chip* addChip(const QString& text, T value, Icon icon = Icon::None) {
    const bool refocus = _refocus && *_refocus == value;
    if (refocus) _refocus.reset();
    _values.append(std::move(value));
    return appendChip(text, icon, refocus);
  }
  // Empties the row to rebuild it; a new chip of the value whose chip had the focus takes it.
  void clear() {
    const qsizetype focused = removeChips();
    _refocus = focused >= 0 ? std::optional<T>(_values.at(focused)) : std::nullopt;
    _values.clear();
  }
  T valueAt(qsizetype index) const { return _values.at(index); }

  // Choice mode: the one selected chip's value (none when no chip is selected).
  void setSelectedValue(const T& value) {
    for (qsizetype i = 0; i < _values.size(); ++i) chips().at(i)->setChecked(_values.at(i) == value);
  }
  std::optional<T> selectedValue() const {
    for (qsizetype i = 0; i < _values.size(); ++i)
      if (chips().at(i)->isChecked()) return _values.at(i);
    return std::nullopt;
  }
  // Filter mode: the values of every selected chip, in row order.
  void setSelectedValues(const QList<T>& values) {
    for (qsizetype i = 0; i < _values.size(); ++i) chips().at(i)->setChecked(values.contains(_values.at(i)));
  }
  QList<T> selectedValues() const {
    QList<T> out;
    for (qsizetype i = 0; i < _values.size(); ++i)
      if (chips().at(i)->isChecked()) out.append(_values.at(i));
    return out;
  }

  // Calls `f` with the value of each chosen chip (see chosenAt), while `context` lives.
  template <typename F>
  QMetaObject::Connection onChosen(const QObject* context, F f) {
    return QObject::connect(this, &ChipRowBase::chosenAt, context, [this, f = std::move(f)](qsizetype index) {
      if (index < 0 || index >= _values.size()) return;  // no chip of the row
      const T value = _values.at(index);  // a copy: `f` may rebuild the row
      f(value);
    });
  }

 private:
  QList<T> _values;          // the chips' values, in row order
  std::optional<T> _refocus;  // the value of the chip that had the focus when the row was cleared
};

}  // namespace ui
