#include "ui/text_direction.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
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

constexpr const char* kLogicalAlignment = "qvLogicalAlignment";

Qt::Alignment logicalAlignment(const QObject* widget, Qt::Alignment fallback) {
  const QVariant stored = widget->property(kLogicalAlignment);
  return stored.isValid() ? Qt::Alignment(QFlag(stored.toInt())) : fallback;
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

  static void apply(QObject* object) {
    if (auto* label = qobject_cast<QLabel*>(object)) {
      label->setAlignment(startAligned(logicalAlignment(label, label->alignment()), label->layoutDirection()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
      edit->setAlignment(startAligned(logicalAlignment(edit, edit->alignment()), edit->layoutDirection()));
    } else if (auto* text = qobject_cast<QTextEdit*>(object)) {
      applyDocument(text->document(), logicalAlignment(text, Qt::AlignLeading), text->layoutDirection());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(object)) {
      applyDocument(plain->document(), logicalAlignment(plain, Qt::AlignLeading), plain->layoutDirection());
    }
  }

  static void applyDocument(QTextDocument* document, Qt::Alignment logical, Qt::LayoutDirection window) {
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(startAligned(logical, window));
    document->setDefaultTextOption(option);
  }
};

DirectionFollower* follower() {
  static QPointer<DirectionFollower> instance;
  if (!instance) instance = new DirectionFollower(QCoreApplication::instance());
  return instance;
}

void follow(QWidget* widget, Qt::Alignment logical) {
  if (!widget) return;
  if (!widget->property(kLogicalAlignment).isValid()) {
    widget->setProperty(kLogicalAlignment, int(logical));
    widget->installEventFilter(follower());
  }
  DirectionFollower::apply(widget);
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
  if (own == Qt::LayoutDirectionAuto) own = textDirection(text, painter->layoutDirection());
  QString shown = text;
  if (elide == Elide::End) {
    // The ellipsis goes at the logical end, which the text's own direction shows at its far side.
    shown = QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, rect.width());
  }
  painter->drawText(rect, textFlags(shown, painter->layoutDirection(), flags, own), shown);
}

void followTextDirection(QLabel* label) {
  if (label) follow(label, label->alignment());
}

void followTextDirection(QLineEdit* edit) {
  if (edit) follow(edit, edit->alignment());
}

void followTextDirection(QTextEdit* edit) {
  if (edit) follow(edit, edit->alignment());
}

void followTextDirection(QPlainTextEdit* edit) {
  if (edit) follow(edit, edit->document()->defaultTextOption().alignment());
}

}  // namespace ui
