/*
 * Keeps unfinished imports as one preference list that is handed out once: taking it clears and
 * syncs the entry before checking which files still exist.
 */
#include "store/pending_imports.h"

#include <QFileInfo>

#include "store/pref_keys.h"

namespace {}

void savePendingImports(const QStringList& paths) {
  if (paths.isEmpty())
    prefs::pendingImportPaths.remove();
  else
    prefs::pendingImportPaths.set(paths);
  Prefs::sync();
}

QStringList takePendingImports() {
  const QStringList stored = prefs::pendingImportPaths.get();
  prefs::pendingImportPaths.remove();
  Prefs::sync();
  QStringList existing;
  for (const QString& path : stored)
    if (QFileInfo::exists(path)) existing.append(path);
  return existing;
}
