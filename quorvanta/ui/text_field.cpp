// Text fields that survive rebuilds. Usage: see text_field.h.

#include "ui/metrics.h"
#include "ui/text_field.h"

#include "ui/accessibility.h"
#include "ui/keyboard.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <utility>

namespace m = ui::metrics;

namespace ui {

// Draws a labelled, outlined field around a plain line editor, and replaces an editor's text only
// when it differs. The inner editor holds the text; its signals pass through the field, where a
// user's edit is cut to the limit before it is told. A change of icon, note, error, frame or style
// stores its value, then places the editor anew and repaints. Layout and painting both start from
// the same box, so editor, label and outline stay aligned.
bool setTextIfChanged(QLineEdit* edit, const QString& text) {
  if (!edit || edit->text() == text) return false;
  const int cursor = edit->cursorPosition();
  edit->setText(text);
  // setText leaves the cursor at the end, so it is put back, held within the new text: a cursor at
  // 8 lands at 5 when only 5 characters remain.
  edit->setCursorPosition(std::min<int>(cursor, int(text.size())));
  return true;
}

bool setTextIfChanged(QPlainTextEdit* edit, const QString& text) {
  if (!edit || edit->toPlainText() == text) return false;
  const QTextCursor old = edit->textCursor();
  const int position = old.position(), anchor = old.anchor();
  const int scroll = edit->verticalScrollBar()->value();
  edit->setPlainText(text);
  QTextCursor c(edit->document());
  const int end = int(text.size());
  // The anchor goes first and the position follows with KeepAnchor, which restores a selection
  // together with its direction.
  c.setPosition(std::min(anchor, end));
  c.setPosition(std::min(position, end), QTextCursor::KeepAnchor);
  edit->setTextCursor(c);
  // Comes after the text, because the scroll bar clamps the value to the range it has at that
  // moment.
  edit->verticalScrollBar()->setValue(scroll);
  return true;
}

TextField::TextField(const QString& label, QWidget* parent) : TextField(label, st::textField, parent) {}

TextField::TextField(const QString& label, const TextFieldStyle& style, QWidget* parent)
    : QWidget(parent), _edit(new QLineEdit(this)), _label(label), _st(style) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusProxy(_edit);
  setCursor(Qt::IBeamCursor);
  _edit->setFrame(false);
  setTextStyle(_edit, TextStyle::BodyLarge);
  _edit->installEventFilter(this);
  _edit->setAttribute(Qt::WA_MacShowFocusRect, false);
  setDrawsOwnFocus(_edit, true);  // the outline turns primary and thicker
  setAccessibleName(spokenText(label));
  _edit->setAccessibleName(spokenText(label));  // assistive technology reaches the edit, not this wrapper
  followTextDirection(_edit);
  connect(_edit, &QLineEdit::textChanged, this, [this] {
    // The editor tells an edit before it tells the change, so an edit cut while it is told is
    // followed by the change it first made: what the editor holds is the text, told once.
    const QString t = _edit->text();
    if (t == _now) return;
    _now = t;
    update();
    emit textChanged(t);
  });
  // QLineEdit sends textEdited for a user's edit but not for setText, so text set by code is not
  // cut and may exceed the limit.
  connect(_edit, &QLineEdit::textEdited, this, &TextField::limitEdit);
  connect(_edit, &QLineEdit::returnPressed, this, &TextField::submitted);
  layoutEditor();
}

QString TextField::text() const { return _edit->text(); }
void TextField::setText(const QString& text) { _edit->setText(text); }
bool TextField::setTextIfChanged(const QString& text) { return ui::setTextIfChanged(_edit, text); }

void TextField::setLabel(const QString& label) {
  _label = label;
  setAccessibleName(spokenText(label));
  _edit->setAccessibleName(spokenText(label));
  if (_borderless) _edit->setPlaceholderText(label);
  update();
}

void TextField::setPlaceholder(const QString& text) {
  // Stored as a property as well, since the visible placeholder is blanked when a labelled field
  // loses focus and is read back from here when it returns.
  _edit->setProperty("qvPlaceholder", text);
  if (_edit->hasFocus() || _label.isEmpty()) _edit->setPlaceholderText(text);
}

void TextField::setLeadingIcon(Icon icon) {
  _icon = icon;
  layoutEditor();
  update();
}

void TextField::setMaxLength(int length, const QString& cutNote) {
  // Zero means no limit, and a negative length counts as zero. Text already in the field is left
  // as it is.
  _maxLength = std::max(0, length);
  _cutNote = cutNote;
  if (_noteShown && cutNote.isEmpty()) showCutNote(false);
}

void TextField::limitEdit(const QString& edited) {
  const QString before = _now;  // the change this edit made is told after it
  // Text that code has set beyond the limit may be edited but not grow: with a limit of 5 and 8
  // characters present, an edit may leave up to 8.
  const qsizetype limit = std::max<qsizetype>(_maxLength, before.size());
  if (_maxLength == 0 || edited.size() <= limit) {
    showCutNote(false);
    emit textEdited(edited);
    return;
  }
  // What the edit put in: the text between what it kept of the start and of the end.
  qsizetype head = 0;
  while (head < before.size() && head < edited.size() && before[head] == edited[head]) ++head;
  qsizetype tail = 0;
  // Stopping short of the head keeps a character from counting twice. When "aa" becomes "aaa", the
  // head is 2 and the tail must be 0, which leaves one "a" as the inserted text.
  while (tail < before.size() - head && tail < edited.size() - head &&
         before[before.size() - 1 - tail] == edited[edited.size() - 1 - tail])
    ++tail;
  // Only the inserted part is shortened, so the text around it survives. With a limit of 5,
  // pasting "XYZ" into "abcd" after "ab" gives head 2, tail 2 and room 1: "abXcd" is kept, with
  // the cursor at 3.
  qsizetype room = std::max<qsizetype>(0, limit - head - tail);
  const QString put = edited.mid(head, edited.size() - head - tail);
  if (room > 0 && room < put.size() && put[room - 1].isHighSurrogate()) --room;  // a character stays whole
  const QString kept = edited.left(head) + put.left(room) + edited.right(tail);
  // This sends no textEdited, so the method does not run again for its own cut; the kept text is
  // told once, below.
  _edit->setText(kept);
  _edit->setCursorPosition(int(head + room));
  showCutNote(!_cutNote.isEmpty());
  emit textEdited(kept);
}

void TextField::showCutNote(bool shown) {
  // Also protects the saved description: a second cut in a row would otherwise store the note
  // itself as the text to restore.
  if (shown == _noteShown) return;
  _noteShown = shown;
  // Read as the editor's description while it shows, as it is seen under the field.
  if (shown) {
    _description = _edit->accessibleDescription();
    _edit->setAccessibleDescription(_cutNote);
  } else {
    _edit->setAccessibleDescription(_description);
  }
  updateGeometry();
  layoutEditor();
  update();
}

void TextField::setErrorText(const QString& error) {
  if (error == _error) return;
  _error = error;
  updateGeometry();
  layoutEditor();
  update();
}

void TextField::setBorderless(bool borderless) {
  _borderless = borderless;
  setDrawsOwnFocus(_edit, !borderless);  // without an outline, the kit's ring shows the focus
  // A borderless field paints no label, so the placeholder shows it instead.
  _edit->setPlaceholderText(borderless ? _label : _edit->property("qvPlaceholder").toString());
  updateGeometry();
  layoutEditor();
  update();
}

QSize TextField::sizeHint() const {
  const TextFieldStyle& dims = _st;
  // The line under the box takes height only while there is one, which is why the setters of the
  // error and the note call updateGeometry.
  const int h =
      _borderless ? dims.borderlessHeight : dims.labelTop + dims.boxHeight + (hasLine() ? dims.errorHeight : 0);
  return {dims.width, h};
}

QSize TextField::minimumSizeHint() const { return {_st.minWidth, sizeHint().height()}; }

void TextField::setStyle(const TextFieldStyle& style) {
  _st = style;
  updateGeometry();
  layoutEditor();
  update();
}

QRectF TextField::box() const {
  const TextFieldStyle& dims = _st;
  if (_borderless) return QRectF(0, 0, width(), dims.borderlessHeight);
  // The half pixel puts the middle of a one pixel line on pixel centres: at a width of 200 the box
  // runs from 0.5 to 199.5.
  return QRectF(0.5, dims.labelTop + 0.5, width() - 1.0, dims.boxHeight - 1.0);
}

// Decides where the label is painted: on the top edge of the outline when true, inside the box
// like a placeholder when false.
bool TextField::floating() const { return _edit->hasFocus() || !_edit->text().isEmpty(); }

void TextField::layoutEditor() {
  const TextFieldStyle& dims = _st;
  const QRectF b = box();
  const int padding = _borderless ? dims.borderlessPadding : dims.padding;
  const int left = _icon != Icon::None ? dims.iconInset + dims.iconSize + dims.iconInset : padding;
  const int right = padding;
  const int editH = std::max(dims.minTextHeight, _edit->sizeHint().height());
  const int y = int(b.top() + (b.height() - editH) / 2.0 + (_borderless || _label.isEmpty() ? 0 : dims.labelShift));
  // In a very narrow field the minimum width wins, and the editor may then reach past its right
  // padding.
  QRect r(left, y, std::max(dims.minTextWidth, width() - left - right), editH);
  // Mirrors the insets, so the icon's room falls on the right. With 48 for the icon, 16 of padding
  // and a width of 200, the editor is 136 wide and starts at 16 instead of 48.
  if (layoutDirection() == Qt::RightToLeft) r.moveLeft(right);
  _edit->setGeometry(r);
}

void TextField::resizeEvent(QResizeEvent*) { layoutEditor(); }

void TextField::changeEvent(QEvent* e) {
  // A font or style can change the editor's preferred height, and a new direction swaps its
  // insets; neither need cause a resize.
  if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange)
    layoutEditor();
  QWidget::changeEvent(e);
}

// A click on the label, icon or padding lands on this wrapper, so the focus is handed to the
// editor.
void TextField::mousePressEvent(QMouseEvent*) { _edit->setFocus(Qt::MouseFocusReason); }

bool TextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    // The resting label takes the place where the placeholder would show, so the placeholder
    // appears only while focus holds the label up.
    if (!_borderless && !_label.isEmpty())
      _edit->setPlaceholderText(event->type() == QEvent::FocusIn ? _edit->property("qvPlaceholder").toString()
                                                                  : QString());
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void TextField::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  const TextFieldStyle& dims = _st;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool focused = _edit->hasFocus();
  const bool enabled = isEnabled();
  const bool error = !_error.isEmpty();
  QColor accent = s[error ? dims.error : dims.focusedOutline];
  // The first match wins: disabled hides an error, and an error hides focus and hover.
  QColor border = !enabled       ? dims.states.disabledContainerOf(s)
                  : error        ? s[dims.error]
                  : focused      ? s[dims.focusedOutline]
                  : underMouse() ? s[dims.hoveredOutline]
                                 : s[dims.outline];
  QColor labelColor = !enabled ? dims.states.disabledContentOf(s) : (focused || error ? accent : s[dims.label]);
  const QRectF b = box();
  const bool rtl = layoutDirection() == Qt::RightToLeft;

  if (_icon != Icon::None) {
    const double ix = rtl ? width() - dims.iconInset - dims.iconSize : dims.iconInset;
    paintIcon(p, _icon, QRectF(ix, b.center().y() - dims.iconSize / 2.0, dims.iconSize, dims.iconSize),
              enabled ? s[dims.label] : dims.states.disabledContentOf(s));
  }

  if (_borderless) return;

  QFont small = ui::font(TextStyle::BodySmall);
  QFont large = ui::font(TextStyle::BodyLarge);
  const bool floatLabel = floating() && !_label.isEmpty();
  QRegion clip(rect());
  if (floatLabel) {
    const QFontMetrics fm(small);
    const int lw = fm.horizontalAdvance(_label) + dims.notchRoom;
    // Twice labelTop centres the label on the outline: with labelTop at 8 the notch is 18 high and
    // its middle, 9, lies next to the edge at 8.5.
    QRect notch(dims.notchStart, 0, lw, dims.labelTop * 2 + 2);
    if (rtl) notch.moveRight(width() - dims.notchStart);
    // Cuts the label's rectangle out of the clip, so the outline drawn below leaves a gap there
    // and does not strike through the text.
    clip -= QRegion(notch);
    p.setFont(small);
    p.setPen(labelColor);
    p.drawText(notch, Qt::AlignCenter, _label);
  }
  p.save();
  p.setClipRegion(clip);
  p.setPen(QPen(border, focused || error ? 2.0 : 1.0));
  p.setBrush(Qt::NoBrush);
  // The thicker pen is moved in by another half pixel, so its outer edge stays where the thin one
  // has it and nothing is cut off at the widget's border.
  p.drawRoundedRect(focused || error ? b.adjusted(0.5, 0.5, -0.5, -0.5) : b, dims.radius, dims.radius);
  p.restore();

  if (!floatLabel && !_label.isEmpty()) {
    p.setFont(large);
    p.setPen(labelColor);
    const QRect er = _edit->geometry();
    const QFontMetrics fm(large);
    // Takes its sides from the editor but its height from the box, because the editor is shifted
    // by labelShift and the resting label should sit in the middle.
    p.drawText(QRect(er.left() + dims.labelIndent, int(b.top()), er.width(), int(b.height())),
               Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
               fm.elidedText(_label, Qt::ElideRight, er.width()));
  }
  if (hasLine()) {  // the error, else the note about a cut edit
    p.setFont(small);
    p.setPen(error ? s[dims.error] : (enabled ? s[dims.label] : dims.states.disabledContentOf(s)));
    p.drawText(
        QRectF(dims.padding, b.bottom() + dims.errorGap, width() - 2 * dims.padding, dims.errorHeight - dims.errorGap),
        Qt::AlignTop | (rtl ? Qt::AlignRight : Qt::AlignLeft), error ? _error : _cutNote);
  }
}

}  // namespace ui
