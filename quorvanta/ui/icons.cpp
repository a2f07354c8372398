// Line icons of the kit, drawn on a 24 × 24 grid. Usage: see icons.h.

#include "ui/icons.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>
#include <numbers>

namespace ui {

namespace {

// Draws the kit's icons as vector strokes and fills, and renders them and the app logo to pixmaps.
// paintIcon maps a 24-unit grid onto the target rectangle, sets a round 2-unit pen and no brush,
// then branches on the icon; star and person supply the shapes that are used more than once.
// icon() runs paintIcon at two pixel densities for a QIcon, while appLogoPixmap paints by itself
// in logical pixels, with colours of its own and one from the theme.
QPainterPath star(double cx, double cy, double outer, double inner) {
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 == 0 ? outer : inner;
    // Starts at -90 degrees, which is straight up because y grows downwards, and steps by 36. With
    // centre (12, 12.6) and radii 9 and 4, the first tip is (12, 3.6) and the next, inner point
    // about (14.4, 9.4).
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
    const QPointF p(cx + r * std::cos(a), cy + r * std::sin(a));
    if (i == 0)
      path.moveTo(p);
    else
      path.lineTo(p);
  }
  path.closeSubpath();
  return path;
}

// `top` is the upper edge of the head, and the shoulders end 16 * scale below it: with top 3.5 and
// scale 1 the head spans 3.5 to 10.5 and the shoulders end at 19.5. The body path stays open, so
// no line closes it at the bottom. `scale` changes the geometry but not the pen, so a smaller
// figure keeps the same stroke width.
void person(QPainter& p, double cx, double top, double scale) {
  p.drawEllipse(QPointF(cx, top + 3.5 * scale), 3.5 * scale, 3.5 * scale);
  QPainterPath body;
  body.moveTo(cx - 6.5 * scale, top + 16 * scale);
  body.cubicTo(cx - 6.5 * scale, top + 10 * scale, cx + 6.5 * scale, top + 10 * scale, cx + 6.5 * scale,
               top + 16 * scale);
  p.drawPath(body);
}

}  // namespace

void paintIcon(QPainter& p, Icon icon, const QRectF& rect, const QColor& color, bool mirrored) {
  if (icon == Icon::None) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(rect.topLeft());
  // The pen is scaled along with the shapes: a 24-pixel rectangle gives 2-pixel strokes, a
  // 48-pixel one 4-pixel strokes. A rectangle that isn't square stretches the icon.
  p.scale(rect.width() / 24.0, rect.height() / 24.0);
  // Mirroring is limited to the icons listed here; others ignore the flag, so a new icon that
  // points sideways has to be added.
  if (mirrored &&
      (icon == Icon::ArrowBack || icon == Icon::Logout || icon == Icon::ChevronRight || icon == Icon::ArrowForward)) {
    // Together these map x to 24 - x, so the tip of ArrowBack moves from 5 to 19. Without the
    // shift the flipped icon would land left of the rectangle.
    p.translate(24, 0);
    p.scale(-1, 1);
  }
  QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The brush stays set until restore(), so outlines that should remain hollow must be drawn
  // before this is called.
  auto fill = [&] { p.setBrush(color); };
  auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
  // Leaves the path open; a closed outline has to repeat its first point at the end, as Folder
  // does.
  auto poly = [&](std::initializer_list<QPointF> pts) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& pt : pts) {
      if (first)
        path.moveTo(pt);
      else
        path.lineTo(pt);
      first = false;
    }
    p.drawPath(path);
  };

  switch (icon) {
    case Icon::None: break;
    case Icon::Add:
      line(12, 5, 12, 19);
      line(5, 12, 19, 12);
      break;
    case Icon::ArrowBack:
      line(19, 12, 5, 12);
      poly({{11, 6}, {5, 12}, {11, 18}});
      break;
    case Icon::Close:
      line(6, 6, 18, 18);
      line(18, 6, 6, 18);
      break;
    case Icon::Check: poly({{5, 12.5}, {9.5, 17}, {19, 7.5}}); break;
    case Icon::CheckCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      poly({{8, 12.5}, {10.8, 15.2}, {16, 9.5}});
      break;
    case Icon::Circle: p.drawEllipse(QPointF(12, 12), 9, 9); break;
    case Icon::Search:
      p.drawEllipse(QPointF(10, 10), 5.5, 5.5);
      line(14.2, 14.2, 19.5, 19.5);
      break;
    case Icon::MoreVert:
      // Without a pen the dots keep their exact radius; the 2-unit stroke would add 1 unit around
      // each.
      p.setPen(Qt::NoPen);
      fill();
      for (double y : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(12, y), 1.9, 1.9);
      break;
    case Icon::Refresh: {
      // drawArc takes sixteenths of a degree, counter-clockwise from three o'clock. From 60 over
      // 290 degrees the arc ends at 350, leaving a 70-degree gap at the upper right for the
      // arrowhead.
      p.drawArc(QRectF(5, 5, 14, 14), 60 * 16, 290 * 16);
      poly({{19.5, 4.5}, {19.5, 9}, {15, 9}});
      break;
    }
    case Icon::Mic:
      p.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
      // The lower half of a circle of radius 6.5 around (12, 12); its lowest point, y = 18.5, is
      // where the stem starts.
      p.drawArc(QRectF(5.5, 5.5, 13, 13), 180 * 16, 180 * 16);
      line(12, 18.5, 12, 21);
      break;
    case Icon::Stop:
      p.setPen(Qt::NoPen);
      fill();
      p.drawRoundedRect(QRectF(6, 6, 12, 12), 2, 2);
      break;
    case Icon::Pause:
      p.setPen(Qt::NoPen);
      fill();
      p.drawRoundedRect(QRectF(6.5, 5, 4, 14), 1, 1);
      p.drawRoundedRect(QRectF(13.5, 5, 4, 14), 1, 1);
      break;
    case Icon::Play: {
      p.setPen(Qt::NoPen);
      fill();
      QPainterPath tri;
      tri.moveTo(8, 5);
      tri.lineTo(19, 12);
      tri.lineTo(8, 19);
      tri.closeSubpath();
      p.drawPath(tri);
      break;
    }
    case Icon::Star:
      p.setPen(QPen(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(star(12, 12.6, 9, 4));
      // The centre sits below 12 because a five-pointed star reaches further up than down: this
      // one spans y from 3.6 to about 19.9.
      break;
    case Icon::StarFilled:
      fill();
      p.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(star(12, 12.6, 9, 4));
      break;
    case Icon::Mail:
      p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
      poly({{3.5, 7}, {12, 13}, {20.5, 7}});
      break;
    case Icon::Pin:  // a code field: a key pad of dots in a rounded box
      p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 3, 3);
      p.setPen(Qt::NoPen);
      fill();
      for (double x : {7.5, 12.0, 16.5}) p.drawEllipse(QPointF(x, 12), 1.6, 1.6);
      break;
    case Icon::CloudOff: {
      QPainterPath cloud;
      cloud.moveTo(7, 18);
      cloud.cubicTo(3, 18, 3, 12, 7, 12);
      cloud.cubicTo(7, 6, 16, 5, 17, 11);
      cloud.cubicTo(21, 11, 21, 18, 17, 18);
      // Closing draws the flat base from (17, 18) back to (7, 18).
      cloud.closeSubpath();
      p.drawPath(cloud);
      line(3.5, 3.5, 20.5, 20.5);
      break;
    }
    case Icon::Person: person(p, 12, 3.5, 1.0); break;
    case Icon::Groups:
      person(p, 9, 4.5, 0.85);
      // Runs from 300 degrees through the right and top to 180, leaving the head open at the lower
      // left, towards the person in front.
      p.drawArc(QRectF(13.5, 4.5, 6, 6), 300 * 16, 240 * 16);
      p.drawArc(QRectF(14, 11.5, 9, 12), 0, 90 * 16);
      break;
    case Icon::Delete:
      line(4.5, 6.5, 19.5, 6.5);
      poly({{9, 6.5}, {9.8, 4}, {14.2, 4}, {15, 6.5}});
      poly({{6.5, 6.5}, {7.5, 20}, {16.5, 20}, {17.5, 6.5}});
      line(10.5, 10, 10.5, 16.5);
      line(13.5, 10, 13.5, 16.5);
      break;
    case Icon::Folder: poly({{3, 18.5}, {3, 5.5}, {9.5, 5.5}, {11.5, 8}, {21, 8}, {21, 18.5}, {3, 18.5}}); break;
    case Icon::Document:
      poly({{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}});
      poly({{14, 3}, {14, 7}, {18, 7}});
      line(9, 12, 15, 12);
      line(9, 16, 15, 16);
      break;
    case Icon::Share:
      p.drawEllipse(QPointF(17.5, 5.5), 2.5, 2.5);
      p.drawEllipse(QPointF(6.5, 12), 2.5, 2.5);
      p.drawEllipse(QPointF(17.5, 18.5), 2.5, 2.5);
      line(8.7, 10.8, 15.3, 6.8);
      line(8.7, 13.2, 15.3, 17.2);
      break;
    case Icon::Edit:
      poly({{4, 20}, {5, 15.5}, {15.5, 5}, {19, 8.5}, {8.5, 19}, {4, 20}});
      line(13.5, 7, 17, 10.5);
      break;
    case Icon::Copy:
      p.drawRoundedRect(QRectF(8.5, 8.5, 11.5, 12.5), 2, 2);
      poly({{15.5, 5.5}, {15.5, 4.5}, {5.5, 4.5}, {4.5, 5.5}, {4.5, 16}, {5.5, 17}});
      break;
    case Icon::Settings: {
      // A cog: eight flat teeth around a ring.
      QPainterPath cog;
      const double deg = std::numbers::pi / 180.0;
      bool first = true;
      for (int i = 0; i < 8; ++i) {
        const double a = i * 45.0;
        // Angle offsets and radii of one tooth: its flat tip at 9.3, then the valley at 7. Eight
        // teeth give 32 points, and the angles must not run backwards: the last offset, 34, meets
        // the next tooth's start, 45 - 11.
        for (auto [da, r] : {std::pair{-11.0, 9.3}, {11.0, 9.3}, {16.0, 7.0}, {34.0, 7.0}}) {
          const QPointF pt(12 + r * std::cos((a + da) * deg), 12 + r * std::sin((a + da) * deg));
          if (first)
            cog.moveTo(pt);
          else
            cog.lineTo(pt);
          first = false;
        }
      }
      cog.closeSubpath();
      p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPath(cog);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      break;
    }
    case Icon::Info:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      line(12, 11, 12, 16.5);
      p.setPen(Qt::NoPen);
      fill();
      p.drawEllipse(QPointF(12, 7.8), 1.2, 1.2);
      break;
    case Icon::Chat:
      poly({{4, 5}, {20, 5}, {20, 16}, {9, 16}, {4, 20}, {4, 5}});
      line(8, 9, 16, 9);
      line(8, 12.5, 13, 12.5);
      break;
    case Icon::Checklist:
      poly({{3.5, 7}, {5.5, 9}, {9, 5.5}});
      poly({{3.5, 15}, {5.5, 17}, {9, 13.5}});
      line(12, 7.5, 20.5, 7.5);
      line(12, 15.5, 20.5, 15.5);
      break;
    case Icon::AudioFile:
      poly({{14, 3}, {6, 3}, {6, 21}, {18, 21}, {18, 7}, {14, 3}});
      line(12.5, 9.5, 12.5, 16);
      p.drawEllipse(QPointF(10.8, 16.2), 1.8, 1.8);
      line(12.5, 9.5, 15, 10.5);
      break;
    case Icon::SelfImprovement:
      p.drawEllipse(QPointF(12, 5), 2.3, 2.3);
      poly({{5, 11}, {9, 10}, {12, 11}, {15, 10}, {19, 11}});
      poly({{9, 10}, {9.5, 15}, {5, 18}, {19, 18}, {14.5, 15}, {15, 10}});
      break;
    case Icon::Calendar:
      p.drawRoundedRect(QRectF(4, 5.5, 16, 15), 2, 2);
      line(4, 10, 20, 10);
      line(8.5, 3.5, 8.5, 7);
      line(15.5, 3.5, 15.5, 7);
      break;
    case Icon::Download:
      line(12, 4, 12, 15);
      poly({{7, 10.5}, {12, 15.5}, {17, 10.5}});
      line(5, 20, 19, 20);
      break;
    case Icon::Link:
      p.drawRoundedRect(QRectF(2.5, 8.5, 10, 7), 3.5, 3.5);
      p.drawRoundedRect(QRectF(11.5, 8.5, 10, 7), 3.5, 3.5);
      break;
    case Icon::Logout:
      poly({{10, 4}, {5, 4}, {5, 20}, {10, 20}});
      line(10, 12, 20, 12);
      poly({{16, 8}, {20, 12}, {16, 16}});
      break;
    case Icon::Translate:
      line(3.5, 6, 12.5, 6);
      line(8, 4, 8, 6);
      poly({{5, 6}, {6.5, 10}, {11.5, 14}});
      poly({{11, 6}, {9.5, 10}, {4.5, 14}});
      poly({{12.5, 20.5}, {16.5, 10.5}, {20.5, 20.5}});
      line(14, 17, 19, 17);
      break;
    case Icon::ChevronRight: poly({{9.5, 6}, {15.5, 12}, {9.5, 18}}); break;
    case Icon::ArrowForward:
      line(5, 12, 19, 12);
      poly({{13, 6}, {19, 12}, {13, 18}});
      break;
    case Icon::ExpandMore: poly({{6, 9.5}, {12, 15.5}, {18, 9.5}}); break;
    case Icon::Warning:
      poly({{12, 3.5}, {21.5, 20}, {2.5, 20}, {12, 3.5}});
      line(12, 10, 12, 14.5);
      p.setPen(Qt::NoPen);
      fill();
      p.drawEllipse(QPointF(12, 17.2), 1.1, 1.1);
      break;
    case Icon::Upload:
      line(12, 16, 12, 5);
      poly({{7, 9.5}, {12, 4.5}, {17, 9.5}});
      line(5, 20, 19, 20);
      break;
    case Icon::Bookmark: poly({{6.5, 3.5}, {17.5, 3.5}, {17.5, 20.5}, {12, 16.5}, {6.5, 20.5}, {6.5, 3.5}}); break;
    case Icon::Inbox:
      p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
      poly({{3.5, 13.5}, {8.5, 13.5}, {9.5, 16}, {14.5, 16}, {15.5, 13.5}, {20.5, 13.5}});
      break;
    case Icon::Videocam:
      p.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2, 2);
      poly({{15.5, 10.5}, {21.5, 7}, {21.5, 17}, {15.5, 13.5}});
      break;
    case Icon::SystemUpdate:
      p.drawRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
      line(12, 7.5, 12, 15);
      poly({{9, 12}, {12, 15}, {15, 12}});
      break;
  }
  // Gives the caller back its own transform, pen, brush and render hints; the early return for
  // None comes before save(), so the two stay paired.
  p.restore();
}

QIcon icon(Icon which, const QColor& color, int size) {
  QIcon result;
  // For size 24 this makes pixmaps of 24 and 48 pixels, both 24 logical pixels wide, so QIcon can
  // pick the sharper one on a dense screen.
  for (int scale : {1, 2}) {
    QPixmap pm(size * scale, size * scale);
    pm.fill(Qt::transparent);
    {
      QPainter painter(&pm);
      paintIcon(painter, which, QRectF(0, 0, size * scale, size * scale), color);
    }
    // Set after painting, because the rectangle above is in device pixels; set earlier, the
    // painter would scale it again and the 2x icon would overflow its pixmap.
    pm.setDevicePixelRatio(scale);
    result.addPixmap(pm);
  }
  return result;
}

QPixmap appLogoPixmap(int size, qreal radius, qreal dpr) {
  QPixmap pixmap(QSize(size, size) * dpr);
  // Set before painting, unlike in icon(), so everything below is measured in logical pixels: size
  // 48 at a ratio of 1.5 has 72 device pixels but is drawn as 48.
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, size, size), radius, radius);
  QLinearGradient gradient(0, 0, size, size);
  gradient.setColorAt(0, QColor(kLogoHighlight));
  gradient.setColorAt(1, QColor(kSeedColor));
  // The rounded shape is filled, not set as a clip, so it doesn't restrict the bars drawn later.
  p.fillPath(clip, gradient);
  // A sound wave of five bars.
  const qreal heights[] = {0.28, 0.5, 0.7, 0.5, 0.28};
  const qreal bar = size * 0.08, gap = size * 0.06;
  // Centres the bars: at size 100 they are 8 wide with gaps of 6, 64 in total, so the first starts
  // at 18 and the last ends at 82.
  qreal x = (size - (5 * bar + 4 * gap)) / 2;
  p.setPen(Qt::NoPen);
  // The theme's colour is read now, so a pixmap kept across a theme change keeps the old bars.
  p.setBrush(QColor(Theme::scheme().onAccent()));
  for (qreal h : heights) {
    const qreal height = size * h;
    // Centred vertically, with half the bar's width as radius for round ends; at size 100 the
    // tallest bar runs from 15 to 85.
    p.drawRoundedRect(QRectF(x, (size - height) / 2, bar, height), bar / 2, bar / 2);
    x += bar + gap;
  }
  return pixmap;
}

}  // namespace ui
