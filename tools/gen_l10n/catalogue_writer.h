// Writes the catalogue classes as C++ sources.
#pragma once

#include "catalogue_data.h"

#include <QMap>

namespace genl10n {

// File name (relative to the output folder) → content.
using GeneratedFiles = QMap<QString, QByteArray>;

GeneratedFiles generateCatalogue(const Catalogue& catalogue);

// The files that generateCatalogue makes, without reading any data (the build declares them).
QStringList generatedFileNames();

// A plain C++ header of the texts of `keys` (fixed texts only) in every catalogue class, for a
// program that does not link the catalogue classes: `kPlainTexts`, one row per class in the order
// of the supported locales, holding the class's code ("zh_Hant_TW") and then each key's text in
// UTF-8, in the order of `keys`. Throws DataError for a key that is unknown or not a fixed text.
QByteArray generatePlainTexts(const Catalogue& catalogue, const QStringList& keys);

// A C++ string literal for a QString: `QStringLiteral("…")` with every non-ASCII character escaped.
QByteArray cppStringLiteral(const QString& text);

}  // namespace genl10n
