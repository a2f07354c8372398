#pragma once
// Which of the framework's log messages are reported to the service as framework errors, and in
// what words.

#include <QString>
#include <QtGlobal>

#include <optional>

// The text to report for a message the framework logged under `category`, or none when it is not
// an error of building, laying out or painting the interface. Qt writes those as warnings or
// criticals, either uncategorised and named after the widget, layout or painting class that
// failed ("QPainter::begin: …", "QLayout: …", "QWidget::setMinimumSize: …"), or under its
// painting and text-layout categories. Everything else it logs (fonts, plugins, the network,
// accessibility, …) is not reported. The home folder `home`, in either separator form, becomes
// "~": paths under it carry the user's name.
std::optional<QString> frameworkErrorReport(QtMsgType type, const char* category, const QString& message,
                                            const QString& home);
