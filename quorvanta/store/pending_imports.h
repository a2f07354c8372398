#pragma once
// Files of an import that are still to be uploaded (preference `pending_import_paths`), so that an
// import cut short is resumed at the next start.

#include <QStringList>

#include <qcoro/qcorotask.h>

void savePendingImports(const QStringList& paths);
// Takes the stored paths (forgetting them) and answers those whose file still exists.
QStringList takePendingImports();
