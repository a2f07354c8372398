#pragma once
// A label for text that the user or the service wrote (a summary, a task's line, a speaker's
// name): plain, selectable, wrapped whole in every script. Lines break between words where the
// platform can tell them apart, and inside a word that does not fit the line where it cannot (Thai
// has no spaces, and a platform without a Thai dictionary finds no words in it; a pasted link or a
// long compound is one word anywhere), so no text runs past the label's edge.
//
// Usage:
//   auto* summary = ui::wrappingLabel(minutes.summary, ui::TextStyle::BodyLarge);

#include <QLabel>

#include "ui/theme.h"

namespace ui {

class WrappingLabel : public QLabel {
 public:
  explicit WrappingLabel(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // QLabel's text document wraps only between words, and QLabel sets it so again whenever it lays
  // the text out anew (a new text, width, alignment or style): let it do that now, then let the
  // lines break inside a word too.
  void _breakAnywhere() const;

  struct LaidOut {
    QString text;
    Qt::Alignment alignment;
    QSize size;
    bool operator==(const LaidOut&) const = default;
  };
  mutable LaidOut _laidOut;
  mutable bool _stale = true;
};

// A WrappingLabel showing `text` in a text style, laid out by the text's own direction.
QLabel* wrappingLabel(const QString& text, TextStyle style = TextStyle::BodyMedium);

}  // namespace ui
