/*
 * Chooses the name at compile time, so each build has one fixed answer.
 */
#include "platform/platform_name.h"

#include <QtGlobal>

QString platformName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  return QStringLiteral("other");
#endif
}
