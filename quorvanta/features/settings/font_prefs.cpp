/*
 * Keeps the chosen text size as one key in a process-wide object, with a scale table deciding
 * which keys are valid. Start-up reads the preference into that object without a signal; a later
 * change updates memory, tells listeners and then writes the preference. The sheet only reads the
 * current key and returns the one clicked, so its caller has to pass the answer on to set() for it
 * to take effect.
 */
#include "features/settings/font_prefs.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

const QList<QPair<QString, double>>& fontScales() {
  static const QList<QPair<QString, double>> scales = {
      {QStringLiteral("small"), 1.0}, {QStringLiteral("medium"), 1.15}, {QStringLiteral("large"), 1.3}};
  return scales;
}

// Also serves as the validity test: load() and set() accept a key only when this finds a factor
// for it.
std::optional<double> fontScale(const QString& key) {
  for (const auto& [k, factor] : fontScales())
    if (k == key) return factor;
  return std::nullopt;
}

QList<QPair<QString, QString>> fontPrefLabels(const AppLocalizations& l10n) {
  return {{QStringLiteral("small"), l10n.fontSmall()},
          {QStringLiteral("medium"), l10n.fontMedium()},
          {QStringLiteral("large"), l10n.fontLarge()}};
}

FontPrefs* FontPrefs::instance() {
  // Created on first use and not deleted here, so listeners can stay connected for the whole run.
  static FontPrefs* prefs = new FontPrefs;
  return prefs;
}

QString FontPrefs::size() { return instance()->_size; }

QCoro::Task<> FontPrefs::load() {
  const QString stored = prefs::fontSize.getOr({});
  // A stored text outside the table leaves the size as it was. No sizeChanged is emitted, so
  // whoever needs the loaded value reads size() afterwards.
  if (fontScale(stored)) instance()->_size = stored;
  co_return;
}

QCoro::Task<> FontPrefs::set(QString key) {
  if (!fontScale(key)) co_return;
  FontPrefs* self = instance();
  if (self->_size != key) {
    // Memory changes before the signal, so a slot that calls size() already sees the new key.
    self->_size = key;
    emit self->sizeChanged(key);
  }
  // Written even when the size in memory is the same, which brings a missing or differing
  // preference back in line.
  prefs::fontSize.set(key);
  Prefs::sync();
  co_return;
}

void FontPrefs::resetForTest() { instance()->_size = QStringLiteral("small"); }

QCoro::Task<std::optional<QString>> showFontSizeSheet(QWidget* anchor) {
  auto t = l10n(anchor);
  auto* sheet = new ui::ResultSheet<QString>(anchor);
  sheet->setAccessibleName(t->textSizeTitle());
  auto* content = new ui::SheetScaffold(QString());
  auto* explainer = ui::label(t->pdfTextSizeExplainer(), ui::TextStyle::BodySmall);
  explainer->setWordWrap(true);
  content->addWidget(explainer);
  content->body()->addSpacing(m::itemGap);

  const QString current = FontPrefs::size();
  const ui::Scheme& scheme = ui::Theme::scheme();
  for (const auto& [key, label] : fontPrefLabels(*t)) {
    auto* row = new ui::Card(ui::Card::Variant::Filled);
    row->setClickable(true);
    row->setColor(Qt::transparent);
    auto* line = new QHBoxLayout;
    auto* mark = new QLabel;
    const bool chosen = key == current;
    // One of three choices: read as a radio button with its state and the size's name.
    ui::setAccessibleRole(row, QAccessible::RadioButton);
    ui::setAccessibleChecked(row, chosen);
    row->setAccessibleName(label);
    mark->setPixmap(
        ui::icon(chosen ? ui::Icon::Check : ui::Icon::Document, chosen ? scheme.accent() : scheme.onSurfaceVariant())
            .pixmap(24, 24));
    auto* title = new QLabel(label);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    // 16, 18.4 and 20.8 logical pixels (a point is 4/3 of a logical pixel at 96 DPI).
    font.setPointSizeF(16 * fontScale(key).value_or(1.0) * 0.75);
    title->setFont(font);
    line->addWidget(mark);
    line->addSpacing(m::rowGap);
    line->addWidget(title, 1);
    row->contentLayout()->addLayout(line);
    // The key is copied into the handler because the loop's own variable is gone by the time of a
    // click.
    QObject::connect(row, &ui::Card::clicked, sheet, [sheet, key = key] { sheet->done(key); });
    content->addWidget(row);
  }

  sheet->setContent(content);
  co_return co_await sheet->exec();
}
