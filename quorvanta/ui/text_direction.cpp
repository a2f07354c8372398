#include "ui/text_direction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>

namespace ui {

namespace {

// The horizontal alignment as the widget's direction places it: start and end sides become
// absolute left or right; centred and justified text keeps its alignment.
Qt::Alignment startAligned(Qt::Alignment logical, Qt::LayoutDirection window) {
  if (!(logical & Qt::AlignHorizontal_Mask)) logical |= Qt::AlignLeft;
  if (logical & (Qt::AlignHCenter | Qt::AlignJustify)) return logical;
  return QStyle::visualAlignment(window, logical) | Qt::AlignAbsolute;
}

constexpr const char* kFollowing = "qvFollowsTextDirection";
constexpr const char* kLogicalAlignment = "qvLogicalAlignment";

// The alignment the widget was given: the one last set from outside (one without the absolute
// flag that this file adds), else the one remembered when it was made absolute.
Qt::Alignment logicalAlignment(QObject* widget, Qt::Alignment current) {
  if (!(current & Qt::AlignAbsolute)) {
    widget->setProperty(kLogicalAlignment, int(current));
    return current;
  }
  const QVariant stored = widget->property(kLogicalAlignment);
  return stored.isValid() ? Qt::Alignment(QFlag(stored.toInt())) : current;
}

Qt::Alignment startAligned(QObject* widget, Qt::Alignment current, Qt::LayoutDirection window) {
  return startAligned(logicalAlignment(widget, current), window);
}

void applyDocument(QObject* widget, QTextDocument* document, Qt::LayoutDirection window) {
  QTextOption option = document->defaultTextOption();
  option.setTextDirection(Qt::LayoutDirectionAuto);
  option.setAlignment(startAligned(widget, option.alignment(), window));
  document->setDefaultTextOption(option);
}

void apply(QObject* object) {
  if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setAlignment(startAligned(label, label->alignment(), label->layoutDirection()));
  } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
    edit->setAlignment(startAligned(edit, edit->alignment(), edit->layoutDirection()));
  } else if (auto* text = qobject_cast<QTextEdit*>(object)) {
    applyDocument(text, text->document(), text->layoutDirection());
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
    applyDocument(plain, plain->document(), plain->layoutDirection());
  }
}

// Keeps the alignment of a widget that follows its text's direction at the start side of the
// window's direction, whenever that direction changes.
class DirectionFollower : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutDirectionChange) {
      apply(watched);
      // Once more after the widget has handled the change itself (an editor lays its text out anew).
      QPointer<QObject> target(watched);
      QMetaObject::invokeMethod(this, [target] { if (target) apply(target); }, Qt::QueuedConnection);
    }
    return false;
  }
};

DirectionFollower* follower() {
  static QPointer<DirectionFollower> instance;
  if (!instance) instance = new DirectionFollower(QCoreApplication::instance());
  return instance;
}

void follow(QWidget* widget) {
  if (!widget) return;
  if (!widget->property(kFollowing).toBool()) {
    widget->setProperty(kFollowing, true);
    widget->installEventFilter(follower());
  }
  apply(widget);
}

// The direction of the window a painter draws in: a widget painter's own direction is left open
// (each text then finds its own), so the widget's is taken.
Qt::LayoutDirection windowDirection(const QPainter* painter) {
  if (painter->layoutDirection() != Qt::LayoutDirectionAuto) return painter->layoutDirection();
  if (const QPaintDevice* device = painter->device(); device && device->devType() == QInternal::Widget)
    return static_cast<const QWidget*>(device)->layoutDirection();
  return QGuiApplication::layoutDirection();
}

}  // namespace

Qt::LayoutDirection textDirection(const QString& text, Qt::LayoutDirection fallback) {
  int isolates = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    switch (QChar::direction(c)) {
      case QChar::DirLRI:
      case QChar::DirRLI:
      case QChar::DirFSI:
        ++isolates;
        break;
      case QChar::DirPDI:
        if (isolates > 0) --isolates;
        break;
      case QChar::DirL:
        if (isolates == 0) return Qt::LeftToRight;
        break;
      case QChar::DirR:
      case QChar::DirAL:
        if (isolates == 0) return Qt::RightToLeft;
        break;
      default:
        break;
    }
  }
  return fallback;
}

QTextOption textOption(const QString& text, Qt::LayoutDirection window, Qt::Alignment alignment) {
  QTextOption option(alignment);
  option.setTextDirection(textDirection(text, window));
  return option;
}

int textFlags(const QString& text, Qt::LayoutDirection window, int flags, Qt::LayoutDirection own) {
  if (own == Qt::LayoutDirectionAuto) own = textDirection(text, window);
  const int aligned = int(QStyle::visualAlignment(window, Qt::Alignment(QFlag(flags & Qt::AlignHorizontal_Mask)))) |
                      Qt::AlignAbsolute;
  const int rest = flags & ~int(Qt::AlignHorizontal_Mask | Qt::AlignAbsolute | Qt::TextForceLeftToRight |
                                Qt::TextForceRightToLeft);
  return rest | aligned | (own == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
}

void drawText(QPainter* painter, const QRect& rect, int flags, const QString& text, Elide elide,
              Qt::LayoutDirection own) {
  if (own == Qt::LayoutDirectionAuto) own = textDirection(text, windowDirection(painter));

  QString shown = text;
  if (elide == Elide::End) {
    // The ellipsis goes at the logical end, which the text's own direction shows at its far side.
    // A pixel of slack: a rectangle sized from the text's rounded advance still shows it whole.
    shown = QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, rect.width() + 1);
  }
  painter->drawText(rect, textFlags(shown, painter->layoutDirection(), flags, own), shown);
}

void followTextDirection(QLabel* label) { follow(label); }
void followTextDirection(QLineEdit* edit) { follow(edit); }
void followTextDirection(QTextEdit* edit) { follow(edit); }
void followTextDirection(QPlainTextEdit* edit) { follow(edit); }

}  // namespace ui
