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

// A C++ string literal for a QString: `QStringLiteral("…")` with every non-ASCII character escaped.
QByteArray cppStringLiteral(const QString& text);

}  // namespace genl10n
