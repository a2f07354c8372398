/*
 * Builds the mood sheet's content from top to bottom, appending each part to one scaffold in
 * reading order. Optional parts are skipped when absent, so they leave no empty row, while the
 * lead line and the disclaimer are added for every vibe. The widget is created without a parent
 * and handed to the caller.
 */
#include "features/meeting/detail/vibe_sheet.h"

#include <QVBoxLayout>

#include "features/meeting/quote_card.h"
#include "l10n/bidi_text.h"
#include "l10n/gen/app_localizations.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

// A missing tone or pace is shown as a dash rather than left blank in the sentence.
QString partOf(const QString& text) { return text.isEmpty() ? QStringLiteral("\u2014") : text; }

QLabel* wrapped(const QString& text, ui::TextStyle style) {
  auto* label = ui::label(text, style);
  label->setWordWrap(true);
  return label;
}

}  // namespace

QWidget* vibeContent(const qv::Vibe& vibe, const AppLocalizations& t) {
  auto* content = new ui::SheetScaffold(t.meetingVibe());
  // Tone and pace are isolated separately, so a right-to-left word in one cannot reorder the
  // sentence around it.
  auto* line = wrapped(t.vibeProductiveLine(isolate(partOf(vibe.tone)), isolate(partOf(vibe.pace))),
                       ui::TextStyle::TitleMedium);
  // The style is applied a second time because wrapped() takes no weight.
  ui::setTextStyle(line, ui::TextStyle::TitleMedium, m::bold);
  ui::setTextColor(line, ui::ColorRole::Accent);
  content->addWidget(line);
  if (vibe.oneLine) content->addWidget(wrapped(*vibe.oneLine, ui::TextStyle::BodyLarge));
  for (const QString& evidence : vibe.evidence) {
    auto* item = wrapped(curlyQuoted(evidence), ui::TextStyle::BodySmall);
    // Italic is set on a copy of the label's own font, so the size and family from its text style
    // stay.
    QFont italic = item->font();
    italic.setItalic(true);
    item->setFont(italic);
    ui::setTextColor(item, ui::ColorRole::OnSurfaceVariant);
    content->addWidget(item);
  }
  if (vibe.quote) {
    auto* box = new ui::Card(ui::Card::Variant::Filled);
    auto* said = wrapped(curlyQuoted(*vibe.quote), ui::TextStyle::BodyMedium);
    QFont italic = said->font();
    italic.setItalic(true);
    said->setFont(italic);
    box->contentLayout()->addWidget(said);
    // The attribution sits inside the quote's branch: a name without a quote is not shown.
    if (!vibe.quoteBy.isEmpty()) {
      auto* attribution = wrapped(QStringLiteral("\u2014 ") + vibe.quoteBy, ui::TextStyle::BodySmall);
      ui::setTextColor(attribution, ui::ColorRole::OnSurfaceVariant);
      box->contentLayout()->addWidget(attribution);
    }
    content->addWidget(box);
  }
  auto* disclaimer = wrapped(t.vibeDisclaimer(), ui::TextStyle::BodySmall);
  ui::setTextColor(disclaimer, ui::ColorRole::Outline);
  content->addWidget(disclaimer);
  return content;
}
