#pragma once
// Cards: a rounded surface holding other widgets (elevated, filled or outlined), optionally
// clickable.
//
// Usage:
//   auto* card = new ui::Card(ui::Card::Variant::Filled);
//   card->contentLayout()->addWidget(ui::label(tr("No connection"), ui::TextStyle::TitleMedium));
//   card->setClickable(true);
//   connect(card, &ui::Card::clicked, this, [this] { open(); });
//   card->setColor(ui::Theme::scheme().errorContainer());   // background override
//   card->setRadius(14);
//
//   layout->addWidget(new ui::Divider);                       // a 1 px line in the outline-variant colour
//   row->addWidget(new ui::Divider(Qt::Vertical));

#include <QColor>
#include <QFrame>

class QVBoxLayout;

namespace ui {

class Card : public QFrame {
  Q_OBJECT
 public:
  enum class Variant { Elevated, Filled, Outlined };
  explicit Card(Variant variant = Variant::Filled, QWidget* parent = nullptr);
  // A vertical layout with 16 px margins, 8 px spacing.
  QVBoxLayout* contentLayout() const { return _layout; }
  void setVariant(Variant variant);
  void setColor(QColor background);  // invalid = the variant's
  void setRadius(double radius);
  void setClickable(bool clickable);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  Variant _variant;
  QColor _color;
  double _radius = 12;
  bool _clickable = false;
  bool _pressed = false;
  QVBoxLayout* _layout;
};

// A thin separating line (horizontal by default).
class Divider : public QWidget {
  Q_OBJECT
 public:
  explicit Divider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Qt::Orientation _orientation;
};

}  // namespace ui
