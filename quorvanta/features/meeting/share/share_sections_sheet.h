#pragma once
// The sheet in which the sections of a PDF, Word or Markdown export are ticked.

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include "features/meeting/share/export_sections.h"

#include <optional>

class QWidget;

// Shows the sheet for the format name ("PDF", "Markdown", the catalogue's Word name) with
// `initial` ticked (every section but the transcript when none). Answers the ticked set when
// the share button was pressed, none when the sheet was dismissed. The caller's set is never
// changed.
QCoro::Task<std::optional<QSet<ExportSection>>> pickShareSections(
    QWidget* anchor, QString formatName, std::optional<QSet<ExportSection>> initial = std::nullopt);
