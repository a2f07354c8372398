#pragma once
// The building blocks of the settings, statistics and search pages: a centred scrolling column,
// list rows with an icon, a title, a subtitle and a chevron or a switch, and titled groups of
// rows on a flat card.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

#include "ui/icons.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
namespace ui {
class ProgressRing;
class Switch;
}  // namespace ui

// One row: leading icon (or any widget), title, optional subtitle, trailing chevron or switch.
// The whole row is one control: click or Enter/Space runs it (a switch row toggles its switch).
class SettingsTile : public QFrame {
  Q_OBJECT
 public:
  explicit SettingsTile(ui::Icon icon = ui::Icon::None, QWidget* parent = nullptr);

  void setIcon(ui::Icon icon, bool accent = true);
  // A widget in place of the icon (the tile owns it); null goes back to the icon.
  void setLeading(QWidget* widget);
  // A small progress ring in place of the icon while busy.
  void setBusy(bool busy);
  void setTitle(const QString& title);
  void setSubtitle(const QString& subtitle);  // hidden when empty
  QString title() const;
  QString subtitle() const;
  void setChevron(bool shown);
  // Makes this a switch row; the switch reports the user's changes with toggledByUser.
  ui::Switch* makeSwitch();
  ui::Switch* switchButton() const { return _switch; }
  // Any widget at the end of the row (the tile owns it).
  void addTrailing(QWidget* widget);
  // A thin line above the row, indented past the icon.
  void setDividerAbove(bool shown);
  // Whether the row itself acts (the default). A row that does not only shows what it holds, and
  // `control`, a widget at its end, is what acts: the row is then no stop for Tab and no button
  // for a reader, and the keyboard sent to the row goes to `control`.
  void setActionable(bool actionable, QWidget* control = nullptr);

 signals:
  void clicked();
  void toggledByUser(bool on);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void activate();
  void applyDirection();
  void updateAccessibleName();
  QStackedWidget* _leading;
  QLabel* _icon;
  ui::ProgressRing* _ring;
  QPointer<QWidget> _custom;
  QLabel* _title;
  QLabel* _subtitle;
  QLabel* _chevron;
  QHBoxLayout* _trailing;
  ui::Switch* _switch = nullptr;
  ui::Icon _iconKind = ui::Icon::None;
  bool _accentIcon = true;
  bool _divider = false;
  bool _hover = false;
  bool _keyboardFocus = false;
  bool _actionable = true;
};

// A titled group: the title upper-cased in the accent colour, then a flat card with the rows.
class SettingsGroup : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsGroup(const QString& title, QWidget* parent = nullptr);
  void addRow(SettingsTile* row);
  void setTitle(const QString& title);
  // Draws the dividers between the rows that are shown; call after showing or hiding rows.
  void updateDividers();

 private:
  QLabel* _title;
  QVBoxLayout* _rows;
  QList<SettingsTile*> _tiles;
};

// A filled circle with an optional letter in its middle (the account's avatar, a colour swatch).
class Disc : public QWidget {
 public:
  explicit Disc(int diameter, QColor fill = {}, QWidget* parent = nullptr);
  void setFill(QColor fill);
  void setLetter(const QString& letter, QColor color);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor _fill;
  QString _letter;
  QColor _letterColor;
};

// One option of a choice sheet.
struct SheetOption {
  QString title;
  QString subtitle;
  bool current = false;
  ui::Icon icon = ui::Icon::None;  // shown when not current
  bool checkAtEnd = false;         // the check mark at the end instead of in front
};
// A choice sheet with a drag handle: an explanation (none when empty), then one row per option with
// the accent check mark on the current one. Completes with the chosen index, or none when dismissed.
// The options read as radio buttons, the current one checked; `name` names the sheet for assistive
// technology (without one, its first text does).
QCoro::Task<std::optional<int>> pickFromSheet(QWidget* anchor, QString explainer, QList<SheetOption> options,
                                              QString name = QString());
