/*
 * Builds a sheet with one checkbox per export section and waits for its answer. The checkboxes,
 * the share button and the coroutine work on one shared set: each toggle edits it and re-evaluates
 * the button, and a press closes the sheet with the set's content at that moment.
 */
#include "features/meeting/share/share_sections_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

#include "features/meeting/share/export_sections.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

QCoro::Task<std::optional<QSet<ExportSection>>> pickShareSections(QWidget* anchor, QString formatName,
                                                                  std::optional<QSet<ExportSection>> initial) {
  const auto texts = l10n(anchor);
  // An initial set that is present but empty stays empty, with nothing ticked; only a missing one
  // gets the default. The shared pointer keeps the set alive for the slots that hold it.
  auto chosen = std::make_shared<QSet<ExportSection>>(initial ? *initial : defaultPdfSections());

  auto* sheet = new ui::ResultSheet<QSet<ExportSection>>(anchor);
  sheet->setShowDragHandle(true);
  auto* content = new ui::SheetScaffold(texts->shareWhatGoesIn(formatName));
  auto* share = new ui::Button(texts->shareFormatAction(formatName), ui::Button::Variant::Filled);
  share->setAccessibleName(share->text());
  const auto refresh = [chosen, share] { share->setEnabled(!chosen->isEmpty()); };
  QWidget* first = nullptr;
  for (const ExportSection key : pdfSectionOrder()) {
    auto* box = new QCheckBox(ui::literalText(pdfSectionLabel(*texts, key)));
    box->setAccessibleName(box->text());
    // Set before the signal is connected, so the initial ticks do not run the slot.
    box->setChecked(chosen->contains(key));
    QObject::connect(box, &QCheckBox::toggled, share, [chosen, key, refresh](bool on) {
      if (on)
        chosen->insert(key);
      else
        chosen->remove(key);
      refresh();
    });
    content->addWidget(box);
    if (!first) first = box;
    if (key == ExportSection::Transcript) {
      auto* line = ui::label(texts->transcriptSectionSubtitle(), ui::TextStyle::BodySmall);
      line->setWordWrap(true);
      ui::setTextColor(line, ui::ColorRole::OnSurfaceVariant);
      // Indents by the checkbox indicator's width plus 8 pixels, so the explanation lines up with
      // the box's text rather than with its indicator.
      line->setIndent(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8);
      content->addWidget(line);
    }
  }
  content->body()->addSpacing(m::rowGap);
  content->addWidget(share);
  QObject::connect(share, &QAbstractButton::clicked, sheet, [sheet, chosen] { sheet->done(*chosen); });
  // No toggle has fired yet, so the button's first state is set here: an empty initial set starts
  // with it disabled.
  refresh();
  sheet->setContent(content);
  sheet->setInitialFocus(first);
  co_return co_await sheet->exec();
}
