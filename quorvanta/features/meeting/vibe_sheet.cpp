/*
 * Builds the content of a sheet from a meeting's vibe JSON, top to bottom: a sentence with tone
 * and pace, an optional summary line, italic evidence quotes, an optional quote card and a closing
 * disclaimer. Each part reads its own key and copes with a missing or wrongly typed value, so
 * incomplete JSON yields a shorter sheet.
 */
#include "features/meeting/vibe_sheet.h"

#include <QJsonArray>
#include <QVBoxLayout>

#include "features/meeting/quote_card.h"
#include "l10n/bidi_text.h"
#include "l10n/gen/app_localizations.h"
#include "ui/kit.h"

namespace {

// A missing tone or pace is shown as a dash rather than left blank in the sentence.
QString partOf(const QJsonObject& vibe, const char* key) {
  // Going through QVariant also turns a number into text, and a missing key into an empty string,
  // which then becomes the dash.
  const QString text = vibe.value(QLatin1String(key)).toVariant().toString().trimmed();
  return text.isEmpty() ? QStringLiteral("\u2014") : text;
}

QLabel* wrapped(const QString& text, ui::TextStyle style) {
  auto* label = ui::label(text, style);
  label->setWordWrap(true);
  return label;
}

}  // namespace

QWidget* vibeContent(const QJsonObject& vibe, const AppLocalizations& t) {
  auto* content = new ui::SheetScaffold(t.meetingVibe());
  // Isolating each part keeps a right-to-left word from reordering the sentence around it.
  auto* line = wrapped(t.vibeProductiveLine(isolate(partOf(vibe, "tone")), isolate(partOf(vibe, "pace"))),
                       ui::TextStyle::TitleMedium);
  ui::setTextStyle(line, ui::TextStyle::TitleMedium, 700);
  ui::setTextColor(line, ui::ColorRole::Accent);
  content->addWidget(line);
  const QJsonValue oneLine = vibe.value(QStringLiteral("one_line"));
  // Unlike tone and pace, this has no placeholder: anything but a non-empty string leaves the line
  // out.
  if (oneLine.isString() && !oneLine.toString().isEmpty())
    content->addWidget(wrapped(oneLine.toString(), ui::TextStyle::BodyLarge));
  for (const QJsonValue& evidence : vibe.value(QStringLiteral("evidence")).toArray()) {
    auto* item = wrapped(curlyQuoted(evidence.toVariant().toString()), ui::TextStyle::BodySmall);
    QFont italic = item->font();
    italic.setItalic(true);
    item->setFont(italic);
    ui::setTextColor(item, ui::ColorRole::OnSurfaceVariant);
    content->addWidget(item);
  }
  // A missing or mistyped quote becomes an empty object, whose text is undefined, so the check
  // below skips the whole card, attribution included.
  const QJsonObject quote = vibe.value(QStringLiteral("quote")).toObject();
  const QJsonValue quoteText = quote.value(QStringLiteral("text"));
  if (quoteText.isString() && !quoteText.toString().isEmpty()) {
    auto* box = new ui::Card(ui::Card::Variant::Filled);
    auto* said = wrapped(curlyQuoted(quoteText.toString()), ui::TextStyle::BodyMedium);
    QFont italic = said->font();
    italic.setItalic(true);
    said->setFont(italic);
    box->contentLayout()->addWidget(said);
    const QString by = quote.value(QStringLiteral("by")).toVariant().toString();
    if (!by.isEmpty()) {
      auto* attribution = wrapped(QStringLiteral("\u2014 ") + by, ui::TextStyle::BodySmall);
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
