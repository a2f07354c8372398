#pragma once
// Chips: choice chips (one of a row is selected) and filter chips (any number, with a check
// mark), alone or in a row that keeps the choice.
//
// Usage:
//   auto* teams = new ui::ChipRow(ui::ChipRow::Mode::Choice, /*scrolling=*/true);
//   teams->addChip(tr("Personal"), QVariant(), ui::Icon::Person);    // QVariant() = "none"
//   for (const auto& t : teamList) teams->addChip(t.name, t.id, ui::Icon::Groups);
//   teams->setSelectedValue(currentTeamId);          // no signal
//   connect(teams, &ui::ChipRow::chosen, this, [this](const QVariant& id) { _pickTeam(id); });
//   teams->clear();                                  // rebuild the row on the next refresh
//                                                    // (the focus goes on to the new chip of the same value)
//
//   auto* c = new ui::Chip(tr("Only mine"), ui::Chip::Kind::Filter);  // a lone filter chip
//   connect(c, &ui::Chip::toggled, this, ...);
//   c->setCompact(true);                             // 28 high, 12 px label
//   c->setSelectedColors(ui::Theme::scheme().accent(), Qt::white);
//
// Choosing the selected chip of a choice row again keeps it selected (no signal).

#include <QAbstractButton>
#include <QList>
#include <QVariant>
#include <optional>

#include "ui/icons.h"

class QHBoxLayout;
class QScrollArea;

namespace ui {

class Chip : public QAbstractButton {
  Q_OBJECT
 public:
  enum class Kind { Choice, Filter };
  explicit Chip(const QString& text, Kind kind = Kind::Choice, QWidget* parent = nullptr);
  void setIcon(Icon icon);
  void setCompact(bool compact);
  void setSelectedColors(QColor background, QColor foreground);
  void setValue(const QVariant& value) { _value = value; }
  QVariant value() const { return _value; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  QFont labelFont() const;
  Icon leadingIcon() const;
  bool _keyboardFocus = false;
  Kind _kind;
  Icon _icon = Icon::None;
  bool _compact = false;
  QColor _selBackground, _selForeground;
  QVariant _value;
};

// A frameless area in `parent` that scrolls the chips in `inner` sideways with no scroll bars
// shown; the chips, not the area, take the focus, and the area scrolls to the focused one.
QScrollArea* chipScrollArea(QWidget* inner, QWidget* parent);

class ChipRow : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { Choice, Filter };
  explicit ChipRow(Mode mode = Mode::Choice, bool scrolling = false, QWidget* parent = nullptr);

  Chip* addChip(const QString& text, const QVariant& value, Icon icon = Icon::None);
  void clear();
  QList<Chip*> chips() const { return _chips; }
  void setCompact(bool compact);
  void setSpacing(int px);

  // Choice mode: the one selected chip's value (an invalid QVariant for a "none" chip).
  void setSelectedValue(const QVariant& value);
  QVariant selectedValue() const;
  // Filter mode: the values of every selected chip, in row order.
  void setSelectedValues(const QVariantList& values);
  QVariantList selectedValues() const;

 signals:
  // Choice: the newly chosen value. Filter: the toggled chip's value.
  void chosen(const QVariant& value);

 private:
  Mode _mode;
  bool _compact = false;
  QList<Chip*> _chips;
  QHBoxLayout* _layout;
  QScrollArea* _scroll = nullptr;
  std::optional<QVariant> _refocus;  // the value of the chip that had the focus when the row was cleared
};

}  // namespace ui
