#pragma once
// Text fields that survive rebuilds: an outlined field with a floating label, an optional
// leading icon and an error line, and setTextIfChanged helpers that leave the cursor, the
// selection and the focus alone.
//
// Usage:
//   _email = new ui::TextField(l10n->emailAddressLabel());
//   _email->setLeadingIcon(ui::Icon::Mail);
//   _email->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
//   connect(_email, &ui::TextField::submitted, this, [this] { if (!busy) _sendCode(); });
//   // in the screen's refresh method, any number of times:
//   _email->setTextIfChanged(state.email);   // no-op when equal: cursor and focus stay
//   _code->setMaxLength(6);
//   _name->setMaxLength(60, l10n->folderNameTooLong());  // said under the field when an edit is cut
//   _code->setErrorText(l10n->enterSixDigitCode());  // empty hides the error line
//   auto* wide = new ui::TextField(label, myFieldStyle);   // a style of its own, made from the kit's
//
//   ui::setTextIfChanged(someQLineEdit, text);       // the same for plain Qt editors
//   ui::setTextIfChanged(someQPlainTextEdit, text);
//
// The field never recreates its editor; what the user typed is only replaced by an explicit
// setText/setTextIfChanged with a different text. A maximum length limits what the user enters,
// never what the program sets: a longer text set stays whole until the user shortens it.

#include <QWidget>

#include "ui/icons.h"
#include "ui/theme.h"

class QLineEdit;
class QPlainTextEdit;

namespace ui {

// A text field's look, read by both its size hint and its painting: its measures, then its
// colours as roles of the theme's scheme.
struct TextFieldStyle {
  int width;             // the width it asks for...
  int minWidth;          // ...and the least it takes
  int labelTop;          // room above the outline for the floating label
  int boxHeight;         // the outlined box
  int borderlessHeight;  // a field without an outline
  int errorHeight;       // the error line under the box, with the gap above it
  int errorGap;
  int padding;            // the text from the box's ends...
  int borderlessPadding;  // ...and from a borderless field's
  int iconInset;          // a leading icon from the box's start, and the text from the icon
  int iconSize;
  int labelShift;   // the text sits this much lower under a label
  int labelIndent;  // the resting label from the text's start
  int notchStart;   // the floating label's gap in the outline: its start...
  int notchRoom;    // ...and how much wider than the label it is
  int minTextHeight;
  int minTextWidth;
  qreal radius;
  ColorRole outline;         // at rest...
  ColorRole hoveredOutline;  // ...under the pointer...
  ColorRole focusedOutline;  // ...and with the focus, when the label takes it too
  ColorRole error;           // the outline, the label and the line of a field in error
  ColorRole label;           // the label and the leading icon at rest
  StateLayers states = st::states;
};

namespace st {
inline constexpr TextFieldStyle textField{.width = 240,
                                          .minWidth = 96,
                                          .labelTop = 8,
                                          .boxHeight = 56,
                                          .borderlessHeight = 48,
                                          .errorHeight = 20,
                                          .errorGap = 4,
                                          .padding = 16,
                                          .borderlessPadding = 4,
                                          .iconInset = 12,
                                          .iconSize = 22,
                                          .labelShift = 4,
                                          .labelIndent = 2,
                                          .notchStart = 12,
                                          .notchRoom = 8,
                                          .minTextHeight = 24,
                                          .minTextWidth = 10,
                                          .radius = 4,
                                          .outline = ColorRole::Outline,
                                          .hoveredOutline = ColorRole::OnSurface,
                                          .focusedOutline = ColorRole::Primary,
                                          .error = ColorRole::Error,
                                          .label = ColorRole::OnSurfaceVariant};
}  // namespace st

// Sets the editor's text only when it differs; keeps the cursor position (clamped) and the
// focus. Returns whether the text changed.
bool setTextIfChanged(QLineEdit* edit, const QString& text);
bool setTextIfChanged(QPlainTextEdit* edit, const QString& text);

class TextField : public QWidget {
  Q_OBJECT
 public:
  explicit TextField(const QString& label = {}, QWidget* parent = nullptr);
  TextField(const QString& label, const TextFieldStyle& style, QWidget* parent = nullptr);
  void setStyle(const TextFieldStyle& style);
  using QWidget::setStyle;

  QLineEdit* lineEdit() const { return _edit; }
  QString text() const;
  void setText(const QString& text);
  bool setTextIfChanged(const QString& text);
  void setLabel(const QString& label);
  QString label() const { return _label; }
  void setPlaceholder(const QString& text);  // shown inside while empty and focused
  void setLeadingIcon(Icon icon);
  // The most characters the user can enter (0: no limit). An edit that would go past it (a
  // paste, a key) keeps what fits, and `cutNote` shows under the field until the next edit. A
  // text set longer stays whole, and edits may not make it longer still.
  void setMaxLength(int length, const QString& cutNote = QString());
  // The note under the field about the last edit cut at the maximum length; empty when none.
  QString cutNote() const { return _noteShown ? _cutNote : QString(); }
  void setErrorText(const QString& error);
  QString errorText() const { return _error; }
  // A field without an outline (title lines, centred inputs).
  void setBorderless(bool borderless);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void textChanged(const QString& text);  // every change, typed or set
  void textEdited(const QString& text);   // changes by the user only
  void submitted();                       // Enter

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void changeEvent(QEvent*) override;

 private:
  void layoutEditor();
  void limitEdit(const QString& edited);
  void showCutNote(bool shown);
  bool hasLine() const { return !_error.isEmpty() || _noteShown; }
  QRectF box() const;
  bool floating() const;
  QLineEdit* _edit;
  QString _label;
  QString _error;
  QString _now;  // the text as last told; during an edit, the text before it
  int _maxLength = 0;
  QString _cutNote;
  bool _noteShown = false;
  QString _description;  // the editor's own description, while the note stands in for it
  Icon _icon = Icon::None;
  bool _borderless = false;
  TextFieldStyle _st;
};

}  // namespace ui
