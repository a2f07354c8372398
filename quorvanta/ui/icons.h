#pragma once
// Line icons drawn by the kit (no image files), in the colour the caller gives.
//
// Usage:
//   auto* b = new ui::Button(tr("Finish"), ui::Button::Variant::Filled);
//   b->setIcon(ui::Icon::Stop);                           // kit buttons tint it themselves
//   QIcon i = ui::icon(ui::Icon::Search, ui::Theme::scheme().onSurfaceVariant());  // any QWidget
//   ui::paintIcon(painter, ui::Icon::Mic, QRectF(0, 0, 48, 48), Qt::white);       // custom paint

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace ui {

enum class Icon {
  None,
  Add,
  ArrowBack,
  Close,
  Check,
  CheckCircle,
  Circle,
  Search,
  MoreVert,
  Refresh,
  Mic,
  Stop,
  Pause,
  Play,
  Star,
  StarFilled,
  Mail,
  Pin,
  CloudOff,
  Person,
  Groups,
  Delete,
  Folder,
  Document,
  Share,
  Edit,
  Copy,
  Settings,
  Info,
  Chat,
  Checklist,
  AudioFile,
  SelfImprovement,
  Calendar,
  Download,
  Link,
  Logout,
  Translate,
  ChevronRight,
  ArrowForward,
  ExpandMore,
  Warning,
  Upload,
  Bookmark,
  Inbox,         // a tray with an opening
  Videocam,      // a video camera
  SystemUpdate,  // a device with a downward arrow
};

// Paints the icon to fill `rect` (a square works best). `mirrored` flips directional icons
// (arrows, chevrons, logout) for right-to-left layouts.
void paintIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color, bool mirrored = false);
// The icon as a QIcon of the given logical size (pixmaps at 1× and 2×).
QIcon icon(Icon icon, const QColor& color, int size = 24);

// The application's logo: a sound wave of five bars on the accent gradient, `size` logical pixels
// square with rounded corners.
QPixmap appLogoPixmap(int size = 72, qreal radius = 16, qreal devicePixelRatio = 2.0);

}  // namespace ui
