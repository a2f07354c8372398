/*
 * Builds a column over a list's viewport, with a ring and a text centred between two stretches. An
 * event filter on the viewport keeps the overlay's size equal to the viewport's.
 */
#include "features/people/centre_overlay.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// A centred overlay's content.
constexpr QMargins kOverlayMargins{32, 16, 32, 16};

}  // namespace

CentreOverlay::CentreOverlay(QWidget* viewport)
    : QWidget(viewport), _ring(new ui::ProgressRing), _text(ui::label(QString(), ui::TextStyle::BodyMedium)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kOverlayMargins);
  column->addStretch();
  column->addWidget(_ring, 0, Qt::AlignCenter);
  _text->setWordWrap(true);
  _text->setAlignment(Qt::AlignCenter);
  ui::setTextColor(_text, ui::ColorRole::Outline);
  column->addWidget(_text);
  column->addStretch();
  // The filter reports later resizes, so the first size is taken here.
  setGeometry(viewport->rect());
  viewport->installEventFilter(this);
}

bool CentreOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // Passing the base result on lets the viewport still handle the event itself.
  return QWidget::eventFilter(watched, event);
}
