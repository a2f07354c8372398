#pragma once
// A plain-text label of at most a given number of lines that uses the width it is given and cuts
// what does not fit with an ellipsis; the whole text is its tooltip and accessible name.

#include <QLabel>

class ElidedLabel : public QLabel {
 public:
  explicit ElidedLabel(int maxLines = 1, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  const QString& fullText() const { return _full; }

  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The text as shown at `width`: whole lines, the last one elided when more would follow.
  QString _fit(int width, int* lines = nullptr) const;
  void _apply();

  int _maxLines;
  QString _full;
};
