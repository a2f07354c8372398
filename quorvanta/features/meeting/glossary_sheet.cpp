#include "features/meeting/glossary_sheet.h"

#include "l10n/l10n.h"
#include "ui/overlay.h"

#include <QLabel>
#include <QPointer>

// Placeholder until the sheet is built: its title only.
QCoro::Task<> showGlossarySheet(QWidget* page, QStringList terms) {
  Q_UNUSED(terms);
  auto* sheet = new ui::BottomSheet(page);
  sheet->setContent(new QLabel(l10n(page)->glossaryTitle()));
  co_await sheet->exec();
}
