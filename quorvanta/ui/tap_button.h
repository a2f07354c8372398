#pragma once
// A button that paints itself: focusable with Tab, pressed with Enter as well as Space, a pointing
// cursor and hover repaints.

#include <QAbstractButton>
#include <QKeyEvent>

namespace ui {

class TapButton : public QAbstractButton {
 public:
  explicit TapButton(QWidget* parent = nullptr) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      click();
      return;
    }
    QAbstractButton::keyPressEvent(e);
  }
};

}  // namespace ui
