#pragma once
// The consent toggle of the recording page: an icon of 18 and a text, in the accent colour once
// consent is noted and muted before; the text wraps when the language needs the room.

#include <QAbstractButton>

#include <optional>

class QLabel;

class ConsentToggle : public QAbstractButton {
 public:
  explicit ConsentToggle(QWidget* parent = nullptr);
  // Shows the state; restyles only when `noted` changes.
  void set(bool noted, const QString& text);

  // A button sizes itself by its text; this one by its layout, which wraps the text.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent*) override {}
  void changeEvent(QEvent* event) override;

 private:
  void _paintIcon();

  QLabel* _icon;
  QLabel* _text;
  std::optional<bool> _noted;
};
