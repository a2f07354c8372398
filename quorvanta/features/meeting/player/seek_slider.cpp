// The recording's seek slider. Usage: see seek_slider.h.

#include "features/meeting/player/seek_slider.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// The slider for assistive technology: a slider whose value is read as the time it stands for,
// and set in seconds.
class SeekSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit SeekSliderAccessible(SeekSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  // The explicit cast matters: the value interface is the second base, so its address differs from
  // this object's, and a void pointer cannot correct that later.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return slider()->timeText(slider()->value());
    return QAccessibleWidget::text(t);
  }

  QVariant currentValue() const override { return seconds(slider()->value()); }
  // Takes seconds, so 12.5 becomes 12500 ms. setValue() keeps it within the range and emits
  // valueChanged, so a player listening to the slider seeks as it does for a key press.
  void setCurrentValue(const QVariant& value) override { slider()->setValue(qRound(value.toDouble() * 1000.0)); }
  QVariant maximumValue() const override { return seconds(slider()->maximum()); }
  QVariant minimumValue() const override { return seconds(slider()->minimum()); }
  QVariant minimumStepSize() const override { return seconds(slider()->singleStep()); }

 private:
  SeekSlider* slider() const { return static_cast<SeekSlider*>(widget()); }
  static QVariant seconds(int ms) { return double(ms) / 1000.0; }
};

// Matches the class name from the meta-object, so renaming SeekSlider or moving it into a
// namespace must be followed here. Null lets Qt go on to other factories.
QAccessibleInterface* seekSliderFactory(const QString& className, QObject* object) {
  if (className == QLatin1String("SeekSlider") && object && object->isWidgetType())
    return new SeekSliderAccessible(static_cast<SeekSlider*>(object));
  return nullptr;
}

}  // namespace

SeekSlider::SeekSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  // The static makes the first slider install the factory, once for the whole process.
  static const bool installed = [] {
    QAccessible::installFactory(seekSliderFactory);
    return true;
  }();
  (void)installed;
  setSingleStep(kArrowStepMs);
  setPageStep(kPageStepMs);
}

QString SeekSlider::timeText(int ms) const {
  return _timeText ? _timeText(ms) : QString::number(ms / 1000);
}

void SeekSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && isEnabled() && maximum() > minimum()) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at = event->position().toPoint();
    if (!handle.contains(at)) {
      // The thumb comes under the pointer first; the press below then takes hold of it.
      const int span = groove.width() - handle.width();
      // Half the thumb is taken off so that its centre lands under the pointer. With a groove of
      // 200 px from x = 0 and a thumb of 20 px, a press at x = 100 gives offset 90 of span 180,
      // the middle of the range. Offsets outside the span give the nearer end.
      const int offset = at.x() - groove.x() - handle.width() / 2;
      setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown));
    }
  }
  QSlider::mousePressEvent(event);
}
