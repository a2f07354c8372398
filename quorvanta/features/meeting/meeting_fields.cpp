#include "features/meeting/meeting_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {
constexpr int kMinLines = 2;
}  // namespace

QPlainTextEdit* multiLineField(const QString& hint) {
  auto* field = new QPlainTextEdit;
  field->setPlaceholderText(hint);
  field->setTabChangesFocus(true);
  ui::followTextDirection(field);
  field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const auto fit = [field] {
    QTextDocument* document = field->document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const qreal margin = document->documentMargin();
    // The lines as they are laid out: a script drawn in a fallback face (Arabic, Hebrew, CJK, Thai,
    // Devanagari) has lines taller than the field's own face. The last block's rectangle holds the
    // bottom margin.
    qreal laidOut = -margin;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
      laidOut += layout->blockBoundingRect(block).height();
    const int lineHeight = field->fontMetrics().lineSpacing();
    const int lines = std::max<int>(kMinLines, int(layout->documentSize().height()));
    const int text = std::max(lines * lineHeight, int(std::ceil(laidOut)));
    const QMargins m = field->contentsMargins();
    field->setFixedHeight(text + m.top() + m.bottom() + 2 * int(std::ceil(margin)));
  };
  // Also after a relayout that keeps the number of lines (a font set after it was made, a script
  // whose lines are taller).
  QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field, fit);
  QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::update, field, fit);
  fit();
  return field;
}

QWidget* sectionHeader(const QString& text) {
  QLabel* label = ui::label(text.toUpper(), ui::TextStyle::LabelSmall);
  ui::setTextStyle(label, ui::TextStyle::LabelSmall, m::extraBold);
  ui::setTextColor(label, ui::ColorRole::OnSurfaceVariant);
  return label;
}

void capitaliseWords(ui::TextField* field) {
  QObject::connect(field, &ui::TextField::textEdited, field, [field](const QString& text) {
    QString capitalised = text;
    for (qsizetype i = 0; i < capitalised.size(); ++i)
      if ((i == 0 || capitalised[i - 1].isSpace()) && capitalised[i].isLower())
        capitalised[i] = capitalised[i].toUpper();
    if (capitalised != text) field->setTextIfChanged(capitalised);
  });
}

QString shownMeetingTitle(const std::optional<QString>& title, const AppLocalizations& texts) {
  return title && !title->trimmed().isEmpty() ? *title : texts.meetingFallbackTitle();
}
