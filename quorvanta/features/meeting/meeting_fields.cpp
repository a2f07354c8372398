#include "features/meeting/meeting_fields.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextDocument>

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
    const int lineHeight = field->fontMetrics().lineSpacing();
    const int lines = std::max<int>(kMinLines, int(field->document()->documentLayout()->documentSize().height()));
    const QMargins m = field->contentsMargins();
    field->setFixedHeight(lines * lineHeight + m.top() + m.bottom() + 2 * int(field->document()->documentMargin()));
  };
  QObject::connect(field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, field, fit);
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
