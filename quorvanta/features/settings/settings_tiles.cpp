/*
 * Provides the building blocks of the settings page: a clickable row, a titled card that stacks
 * such rows, a coloured disc with an optional letter, and a bottom sheet that offers rows as
 * choices. The row is the control for mouse, keyboard and assistive technology, and a switch
 * inside it only follows. Input ends in activate(), which either clicks the switch or emits
 * clicked(). The card draws no dividers itself but tells its rows which of them has a line above,
 * and this has to be redone when a row is shown or hidden.
 */
#include "features/settings/settings_tiles.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/theme_change.h"

namespace m = ui::metrics;

namespace {

constexpr int kCardTrailingTile = 12;  // a settings tile's end, where its chevron sits
constexpr int kDividerIndent = 56;     // a settings divider, from the tile's start to its texts

QColor cardColor(double opacity) { return ui::withAlpha(ui::Theme::scheme().surfaceContainerHighest(), opacity); }

}  // namespace

// ---- SettingsTile ----

SettingsTile::SettingsTile(ui::Icon icon, QWidget* parent) : QFrame(parent) {
  setFocusPolicy(Qt::StrongFocus);
  ui::setAccessibleRole(this, QAccessible::Button);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(
      m::forDirection({m::cardPadding, m::cardPaddingV, kCardTrailingTile, m::cardPaddingV}, layoutDirection()));
  row->setSpacing(m::leadingGap);

  // Icon, progress ring and custom widget share one stack, so that swapping them does not move the
  // texts.
  _leading = new QStackedWidget;
  _leading->setFixedSize(m::iconSize, m::iconSize);
  _icon = new QLabel;
  _icon->setAlignment(Qt::AlignCenter);
  _ring = new ui::ProgressRing;
  _ring->setDiameter(20);
  _leading->addWidget(_icon);
  _leading->addWidget(_ring);
  row->addWidget(_leading, 0, Qt::AlignVCenter);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  _title = ui::label(QString(), ui::TextStyle::BodyLarge);
  _title->setWordWrap(true);
  _subtitle = ui::label(QString(), ui::TextStyle::BodyMedium);
  _subtitle->setWordWrap(true);
  ui::setTextColor(_subtitle, ui::ColorRole::OnSurfaceVariant);
  _subtitle->hide();
  texts->addWidget(_title);
  texts->addWidget(_subtitle);
  row->addLayout(texts, 1);

  // An empty slot between texts and chevron, filled by makeSwitch() and addTrailing().
  _trailing = new QHBoxLayout;
  _trailing->setSpacing(m::tightGap);
  row->addLayout(_trailing);
  _chevron = new QLabel;
  _chevron->setFixedSize(m::iconSize, m::iconSize);
  row->addWidget(_chevron, 0, Qt::AlignVCenter);
  _chevron->hide();

  setIcon(icon);
  applyDirection();
  ui::onThemeChange(this, [this] {
    setIcon(_iconKind, _accentIcon);
    // The chevron is a finished pixmap in the old colours and must be painted again. isHidden()
    // tells whether it was switched off itself; isVisible() would also be false while the page is
    // not on screen.
    setChevron(!_chevron->isHidden());
  });
}

void SettingsTile::setIcon(ui::Icon icon, bool accent) {
  // Kept so that the icon can be drawn again in the colours of a new theme.
  _iconKind = icon;
  _accentIcon = accent;
  const QColor color = accent ? ui::Theme::scheme().accent() : ui::Theme::scheme().onSurfaceVariant();
  _icon->setPixmap(icon == ui::Icon::None ? QPixmap()
                                          : ui::icon(icon, color, m::iconSize).pixmap(m::iconSize, m::iconSize));
  // An icon takes the place of a widget given to setLeading(), which is then destroyed.
  if (_custom) {
    _leading->removeWidget(_custom);
    _custom->deleteLater();
    _custom = nullptr;
  }
  _leading->setFixedSize(m::iconSize, m::iconSize);
  _leading->setCurrentWidget(_icon);
}

void SettingsTile::setLeading(QWidget* widget) {
  // Without this test, passing the current widget again would delete it below and then show it.
  if (_custom == widget) return;
  if (_custom) {
    _leading->removeWidget(_custom);
    _custom->deleteLater();
  }
  // The tile owns the widget from here on and deletes it when another replaces it. Null brings the
  // icon back.
  _custom = widget;
  if (!widget) {
    _leading->setFixedSize(m::iconSize, m::iconSize);
    _leading->setCurrentWidget(_icon);
    return;
  }
  _leading->addWidget(widget);
  // Takes the largest of minimum size, size hint and icon size in each direction. A bare QWidget
  // has neither of the first two and so gets exactly the icon's square.
  _leading->setFixedSize(
      widget->minimumSize().expandedTo(widget->sizeHint()).expandedTo(QSize(m::iconSize, m::iconSize)));
  _leading->setCurrentWidget(widget);
}

// Changes only the leading picture; afterwards the custom widget returns if there is one, else the
// icon.
void SettingsTile::setBusy(bool busy) {
  if (busy)
    _leading->setCurrentWidget(_ring);
  else
    _leading->setCurrentWidget(_custom ? _custom.data() : static_cast<QWidget*>(_icon));
}

void SettingsTile::setTitle(const QString& title) {
  if (_title->text() != title) _title->setText(title);
  updateAccessibleName();
}

void SettingsTile::setSubtitle(const QString& subtitle) {
  if (_subtitle->text() != subtitle) _subtitle->setText(subtitle);
  // An empty subtitle is hidden, so that it takes up no line below the title.
  _subtitle->setVisible(!subtitle.isEmpty());
  updateAccessibleName();
}

QString SettingsTile::title() const { return _title->text(); }
QString SettingsTile::subtitle() const { return _subtitle->text(); }

void SettingsTile::setChevron(bool shown) {
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // Twice the pixels with a ratio of 2 keeps the arrow sharp on dense screens, while the painter
  // still works in units of the icon size. For right-to-left pages the arrow is mirrored.
  QPixmap pixmap(m::iconSize * 2, m::iconSize * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  ui::paintIcon(p, ui::Icon::ChevronRight, QRectF(0, 0, m::iconSize, m::iconSize),
                ui::Theme::scheme().onSurfaceVariant(), rtl);
  p.end();
  _chevron->setPixmap(pixmap);
  _chevron->setVisible(shown);
}

ui::Switch* SettingsTile::makeSwitch() {
  // Asking again returns the same switch, so the connections below are made once.
  if (_switch) return _switch;
  _switch = new ui::Switch;
  _switch->setFocusPolicy(Qt::NoFocus);  // the row is the control
  _trailing->addWidget(_switch, 0, Qt::AlignVCenter);
  // Uses clicked, which stands for a press, and not toggled, which setChecked() triggers too.
  // Otherwise a refresh of the page would look like a choice by the user and be saved.
  connect(_switch, &ui::Switch::clicked, this, [this](bool on) { emit toggledByUser(on); });
  // The row is the switch for the keyboard and for assistive technology: it carries its state.
  ui::setAccessibleRole(this, QAccessible::CheckBox);
  ui::setAccessibleChecked(this, _switch->isChecked());
  // Here toggled is right: the spoken state has to follow changes made by code as well.
  connect(_switch, &ui::Switch::toggled, this, [this](bool on) { ui::setAccessibleChecked(this, on); });
  updateAccessibleName();
  return _switch;
}

void SettingsTile::addTrailing(QWidget* widget) { _trailing->addWidget(widget, 0, Qt::AlignVCenter); }

void SettingsTile::setDividerAbove(bool shown) {
  // Skips the repaint when nothing changes, as the group repeats this call for its visible rows at
  // each update.
  if (_divider == shown) return;
  _divider = shown;
  update();
}

void SettingsTile::setActionable(bool actionable, QWidget* control) {
  // Read before anything changes, because hasFocus() follows the focus proxy that is set below.
  const bool focused = hasFocus();
  _actionable = actionable;
  setFocusPolicy(actionable ? Qt::StrongFocus : Qt::NoFocus);
  setFocusProxy(actionable ? nullptr : control);
  setCursor(actionable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // A tile with a switch keeps the check box role it got in makeSwitch().
  if (!_switch) ui::setAccessibleRole(this, actionable ? QAccessible::Button : QAccessible::Grouping);
  // Focus would be stranded on a row that no longer accepts it, so it moves to the control inside.
  if (!actionable && focused && control) control->setFocus(Qt::OtherFocusReason);
  update();
}

void SettingsTile::updateAccessibleName() {
  setAccessibleName(_title->text());
  setAccessibleDescription(_subtitle->text());
  if (_switch) _switch->setAccessibleName(_title->text());
}

// Shared end of mouse and keyboard input. A tile emits either toggledByUser, by way of its switch,
// or clicked(), not both.
void SettingsTile::activate() {
  if (!_actionable) return;
  if (_switch) {
    _switch->click();  // toggles and reports through clicked(bool)
    return;
  }
  emit clicked();
}

void SettingsTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ui::Scheme& s = ui::Theme::scheme();
  if (_actionable && (_hover || _keyboardFocus)) {
    p.setPen(Qt::NoPen);
    // Keyboard focus gets the stronger tint and wins when the pointer is over the row as well.
    p.setBrush(ui::withAlpha(s.onSurface(), _keyboardFocus ? 0.10 : 0.06));
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 10, 10);
  }
  if (_divider) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The line starts under the texts and runs to the far edge. At a width of 400 it goes from 56
    // to 400, or from 0 to 344 when the page reads right to left.
    const int from = rtl ? 0 : kDividerIndent;
    const int to = rtl ? width() - kDividerIndent : width();
    p.setPen(QPen(s.outlineVariant(), 1));
    // Half a pixel down puts the one-pixel line in the middle of a pixel row; at 0 antialiasing
    // would smear it over two.
    p.drawLine(QPointF(from, 0.5), QPointF(to, 0.5));
  }
}

void SettingsTile::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only inside the row, so dragging off it before letting go cancels the
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled()) activate();
  QFrame::mouseReleaseEvent(event);
}

void SettingsTile::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    activate();
    // Returns without the base class, so the key is used up here and does not travel on to the
    // parent.
    return;
  }
  QFrame::keyPressEvent(event);
}

void SettingsTile::focusInEvent(QFocusEvent* event) {
  // Only focus that came from the keyboard is drawn; a click or a page opening shows nothing.
  const Qt::FocusReason reason = event->reason();
  _keyboardFocus = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  update();
  QFrame::focusInEvent(event);
}

void SettingsTile::focusOutEvent(QFocusEvent* event) {
  _keyboardFocus = false;
  update();
  QFrame::focusOutEvent(event);
}

void SettingsTile::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) applyDirection();
  QFrame::changeEvent(event);
}

void SettingsTile::applyDirection() {
  // Texts keep to the reading side of the page, whatever script they are written in.
  const Qt::Alignment side =
      (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
  _title->setAlignment(side);
  _subtitle->setAlignment(side);
  // Painted again because the arrow's direction depends on the layout, with its shown state kept.
  setChevron(!_chevron->isHidden());
}

void SettingsTile::enterEvent(QEnterEvent* event) {
  _hover = true;
  update();
  QFrame::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event) {
  _hover = false;
  update();
  QFrame::leaveEvent(event);
}

// ---- SettingsGroup ----

SettingsGroup::SettingsGroup(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::itemGap);
  _title = ui::label(QString(), ui::TextStyle::LabelMedium);
  ui::setTextStyle(_title, ui::TextStyle::LabelMedium, m::extraBold);
  ui::setTextColor(_title, ui::ColorRole::Accent);
  QFont font = _title->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
  _title->setFont(font);
  _title->setContentsMargins(m::symmetric(m::insetTextPadding, m::none));
  column->addWidget(_title);
  setTitle(title);

  auto* card = new ui::Card(ui::Card::Variant::Filled);
  card->setColor(cardColor(0.4));
  card->contentLayout()->setContentsMargins(m::symmetric(m::none, m::tightGap));
  card->contentLayout()->setSpacing(m::none);
  // The rows live in the card's layout, not in the column that holds title and card.
  _rows = card->contentLayout();
  column->addWidget(card);
  ui::onThemeChange(card, [card] { card->setColor(cardColor(0.4)); });
}

void SettingsGroup::setTitle(const QString& title) { _title->setText(title.toUpper()); }

void SettingsGroup::addRow(SettingsTile* row) {
  _tiles.append(row);
  _rows->addWidget(row);
  updateDividers();
}

// Gives a line to each visible row except the first. With A shown, B hidden and C shown, A gets
// none and C gets one. Hiding or showing a row does not trigger this, so the caller has to.
// isHidden() is asked because isVisible() is false for rows of a page not yet on screen.
void SettingsGroup::updateDividers() {
  bool first = true;
  for (SettingsTile* tile : _tiles) {
    if (tile->isHidden()) continue;
    tile->setDividerAbove(!first);
    first = false;
  }
}

// ---- Disc ----

Disc::Disc(int diameter, QColor fill, QWidget* parent) : QWidget(parent), _fill(fill) {
  setFixedSize(diameter, diameter);
}

void Disc::setFill(QColor fill) {
  _fill = fill;
  update();
}

void Disc::setLetter(const QString& letter, QColor color) {
  _letter = letter;
  _letterColor = color;
  update();
}

void Disc::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(_fill);
  p.drawEllipse(rect());
  // Without a letter the disc stays a plain coloured circle.
  if (_letter.isEmpty()) return;
  p.setPen(_letterColor);
  p.setFont(ui::font(ui::TextStyle::TitleSmall, m::extraBold));
  p.drawText(rect(), Qt::AlignCenter, _letter);
}

// ---- the choice sheet ----

QCoro::Task<std::optional<int>> pickFromSheet(QWidget* anchor, QString explainer, QList<SheetOption> options,
                                              QString name) {
  // The sheet's result is the position of the chosen row in `options`; callers treat an empty
  // result as no choice made.
  auto* sheet = new ui::ResultSheet<int>(anchor);
  if (!name.isEmpty()) sheet->setAccessibleName(name);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::insetSheetMargins);
  column->setSpacing(m::none);
  if (!explainer.isEmpty()) {
    auto* text = ui::label(explainer, ui::TextStyle::BodySmall);
    text->setWordWrap(true);
    text->setContentsMargins(m::sides(m::insetTextPadding, m::none, m::itemGap));
    ui::setTextColor(text, ui::ColorRole::OnSurfaceVariant);
    column->addWidget(text);
  }
  QWidget* focus = nullptr;
  for (int i = 0; i < options.size(); ++i) {
    const SheetOption& option = options[i];
    // The current option shows a check in place of its icon, unless `checkAtEnd` moves the mark
    // behind the texts.
    auto* row = new SettingsTile(option.checkAtEnd ? ui::Icon::None : (option.current ? ui::Icon::Check : option.icon));
    if (option.checkAtEnd) {
      // An empty widget still fills the icon's square, so the texts of these rows line up whether
      // or not they are marked.
      row->setLeading(new QWidget);  // no leading icon
      if (option.current) {
        auto* mark = new QLabel;
        mark->setPixmap(ui::icon(ui::Icon::Check, ui::Theme::scheme().accent(), 24).pixmap(24, 24));
        row->addTrailing(mark);
      }
    } else if (!option.current) {
      row->setIcon(option.icon, false);
    }
    row->setTitle(option.title);
    row->setSubtitle(option.subtitle);
    if (option.current) row->setAccessibleDescription(option.subtitle);
    ui::setAccessibleRole(row, QAccessible::RadioButton);  // one of the choices, the current one checked
    ui::setAccessibleChecked(row, option.current);
    // `i` is copied into the handler, as the loop variable is gone by the time a row is clicked.
    QObject::connect(row, &SettingsTile::clicked, sheet, [sheet, i] { sheet->done(i); });
    column->addWidget(row);
    // The first row is the fallback and the current one overrides it: with four options and the
    // third current, focus moves from row 0 to row 2. With no options it stays null and no initial
    // focus is set.
    if (!focus || option.current) focus = row;
  }
  sheet->setContent(content);
  if (focus) sheet->setInitialFocus(focus);
  co_return co_await sheet->exec();
}
