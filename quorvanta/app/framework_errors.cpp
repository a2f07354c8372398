#include "app/framework_errors.h"

#include <QLatin1StringView>
#include <QRegularExpression>

#include <array>

namespace {

// The classes that build, lay out and paint widgets; Qt's own uncategorised messages start with
// one of these names followed by ':'.
constexpr std::array kInterfaceClasses = {
    QLatin1StringView("QWidget"),      QLatin1StringView("QLayout"),       QLatin1StringView("QBoxLayout"),
    QLatin1StringView("QGridLayout"),  QLatin1StringView("QFormLayout"),   QLatin1StringView("QStackedLayout"),
    QLatin1StringView("QPainter"),     QLatin1StringView("QPainterPath"),  QLatin1StringView("QPaintDevice"),
    QLatin1StringView("QPaintEngine"), QLatin1StringView("QBackingStore"), QLatin1StringView("QPixmap"),
};

// Qt's logging categories for drawing and for laying out text, with their subcategories.
constexpr std::array kInterfaceCategories = {
    QLatin1StringView("qt.gui.drawhelper"),
    QLatin1StringView("qt.text.drawing"),
    QLatin1StringView("qt.text.layout"),
};

bool namesAnInterfaceClass(const QString& message) {
  for (const QLatin1StringView name : kInterfaceClasses)
    if (message.size() > name.size() && message.startsWith(name) && message.at(name.size()) == u':') return true;
  return false;
}

bool isInterfaceCategory(QLatin1StringView category) {
  for (const QLatin1StringView name : kInterfaceCategories)
    if (category == name || (category.startsWith(name) && category.at(name.size()) == '.')) return true;
  return false;
}

QString maskHome(QString text, QString home) {
  while (home.size() > 1 && (home.endsWith(QLatin1Char('/')) || home.endsWith(QLatin1Char('\\')))) home.chop(1);
  if (home.size() <= 1) return text;  // no home folder, or the root
  // Only the folder itself: "/home/ann" is not the start of "/home/anna".
  for (const QString& form : {QString(home).replace(QLatin1Char('\\'), QLatin1Char('/')),
                              QString(home).replace(QLatin1Char('/'), QLatin1Char('\\'))}) {
    const QRegularExpression folder(QRegularExpression::escape(form) + QStringLiteral("(?![\\w.-])"),
                                    QRegularExpression::CaseInsensitiveOption);
    text.replace(folder, QStringLiteral("~"));
  }
  return text;
}

}  // namespace

std::optional<QString> frameworkErrorReport(QtMsgType type, const char* category, const QString& message,
                                            const QString& home) {
  if (type != QtWarningMsg && type != QtCriticalMsg) return std::nullopt;
  const QLatin1StringView categoryName(category ? category : "default");
  const bool uncategorised = categoryName == QLatin1StringView("default");
  if (!(uncategorised ? namesAnInterfaceClass(message) : isInterfaceCategory(categoryName))) return std::nullopt;
  return maskHome(message, home);
}
