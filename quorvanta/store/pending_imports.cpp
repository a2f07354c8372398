#include "store/pending_imports.h"

#include <QFileInfo>

#include "store/prefs.h"

namespace {
const QString kKey = QStringLiteral("pending_import_paths");
}

void savePendingImports(const QStringList& paths) {
  if (paths.isEmpty())
    Prefs::remove(kKey);
  else
    Prefs::setStringList(kKey, paths);
  Prefs::sync();
}

QStringList takePendingImports() {
  const QStringList stored = Prefs::getStringList(kKey);
  Prefs::remove(kKey);
  Prefs::sync();
  QStringList existing;
  for (const QString& path : stored)
    if (QFileInfo::exists(path)) existing.append(path);
  return existing;
}
