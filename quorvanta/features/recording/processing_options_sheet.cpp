/*
 * Settles how an upload is processed: from stored preferences when the user chose not to be asked,
 * else from a sheet with a countdown. The sheet's handlers change one shared _state, and _refresh
 * derives the language row and the start button from it. The first touch ends the automatic start
 * for good. The start button and the countdown's end both go through _close, which hands the
 * options to the enclosing ResultSheet that askProcessingOptions awaits.
 */
#include "features/recording/processing_options_sheet.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "api/models/meeting.h"
#include "core/async.h"
#include "features/card_row.h"
#include "l10n/l10n.h"
#include "l10n/minutes_languages.h"
#include "store/minutes_language.h"
#include "store/pref_keys.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

std::optional<ProcessingOptions> savedProcessingOptions() {
  // This flag alone decides whether stored options count; a tier and language left behind by
  // forgetProcessingOptions are not used.
  if (!prefs::processingOptionsRemember.get()) return std::nullopt;
  ProcessingOptions options;
  const QString tier = prefs::processingOptionsTier.getOr(QStringLiteral("now"));
  // "later" was once a choice; it is processed now.
  options.tier = qv::processingTierFromText(tier) == qv::ProcessingTier::Later ? QStringLiteral("now") : tier;
  options.language = prefs::processingOptionsLanguage.get();
  return options;
}

void rememberProcessingOptions(const ProcessingOptions& options) {
  prefs::processingOptionsRemember.set(true);
  prefs::processingOptionsTier.set(options.tier);
  // No language is stored as a missing key; otherwise one remembered earlier would come back with
  // the next read.
  if (options.language)
    prefs::processingOptionsLanguage.set(*options.language);
  else
    prefs::processingOptionsLanguage.remove();
  Prefs::sync();
}

void forgetProcessingOptions() {
  prefs::processingOptionsRemember.remove();
  Prefs::sync();
}

namespace {

QColor accent() { return ui::Theme::scheme().accent(); }

// A clickable row: a leading icon, a title and an optional second line.
CardRow* optionRow(ui::Icon icon, QColor iconColor, const QString& title, const std::optional<QString>& subtitle,
                   bool chevron = false) {
  auto* leading = new QLabel;
  leading->setPixmap(ui::icon(icon, iconColor).pixmap(24, 24));
  QLabel* arrow = nullptr;
  if (chevron) {
    arrow = new QLabel;
    arrow->setPixmap(
        ui::icon(ui::Icon::ChevronRight, ui::Theme::scheme()[ui::ColorRole::OnSurfaceVariant]).pixmap(20, 20));
  }
  auto* row = new CardRow(leading, title, subtitle.value_or(QString()), arrow, {.wrap = false});
  // The second line's label exists even without text and is only hidden, because the sheet keeps
  // the language row's label and fills it later.
  row->subtitle()->setVisible(subtitle.has_value());
  row->setClickable(true);
  return row;
}

}  // namespace

ProcessingOptionsSheet::ProcessingOptionsSheet(ProcessingOptions initial, int countdownSec, QWidget* parent)
    : QWidget(parent), _countdown(new QTimer(this)), _state{std::move(initial), countdownSec} {
  auto t = l10n(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::sides(m::sheetPadding, m::none, m::sheetEnd));
  column->setSpacing(m::smallGap);

  auto* title = ui::label(t->beforeWeStart(), ui::TextStyle::TitleLarge);
  ui::setTextStyle(title, ui::TextStyle::TitleLarge, m::extraBold);
  column->addWidget(title);
  auto* subtitle = ui::label(t->beforeWeStartSubtitle(), ui::TextStyle::BodyMedium);
  subtitle->setWordWrap(true);
  ui::setTextColor(subtitle, ui::ColorRole::Outline);
  column->addWidget(subtitle);
  column->addSpacing(m::itemGap);

  CardRow* languageRow = optionRow(ui::Icon::Translate, accent(), t->minutesLanguage(),
                                   _state.options.language.value_or(QString()), true);
  _languageValue = languageRow->subtitle();
  connect(languageRow, &ui::Card::clicked, this, [this] { spawn(_pickLanguage()); });
  column->addWidget(languageRow);

  column->addWidget(new ui::Divider);

  auto* now = new QRadioButton(ui::literalText(t->processNow()));
  now->setChecked(true);
  // clicked also comes when the button already checked is pressed again, so confirming the preset
  // choice counts as a touch too; toggled would stay silent.
  connect(now, &QRadioButton::clicked, this, [this] {
    _touched();
    _state.options.tier = QStringLiteral("now");
  });
  column->addWidget(now);
  // A choice's hint sits under its text, past the button, on the start side.
  const QMargins hintIndent = m::forDirection({m::choiceHintIndent, m::none, m::none, m::none}, layoutDirection());
  auto* nowHint = ui::label(t->processNowSubtitle(), ui::TextStyle::BodySmall);
  nowHint->setContentsMargins(hintIndent);
  nowHint->setWordWrap(true);
  column->addWidget(nowHint);
  auto* instant = new QRadioButton(ui::literalText(t->instantSkipQueue()));
  instant->setEnabled(false);
  column->addWidget(instant);
  auto* instantHint = ui::label(t->comingSoon(), ui::TextStyle::BodySmall);
  instantHint->setContentsMargins(hintIndent);
  instantHint->setEnabled(false);
  column->addWidget(instantHint);

  _rememberBox = new QCheckBox(ui::literalText(t->dontAskAgain()));
  connect(_rememberBox, &QCheckBox::toggled, this, [this](bool on) { _setRemember(on); });
  column->addWidget(_rememberBox);

  auto* note = ui::label(t->consentCourtesy(), ui::TextStyle::BodySmall);
  note->setWordWrap(true);
  ui::setTextColor(note, ui::ColorRole::Outline);
  column->addWidget(note);
  column->addSpacing(m::itemGap);

  _startButton = new ui::Button(QString(), ui::Button::Variant::Filled);
  _startButton->setAccent(true);
  _startButton->setTextWeight(m::bold);
  connect(_startButton, &ui::Button::clicked, this, &ProcessingOptionsSheet::_start);
  column->addWidget(_startButton);

  connect(_countdown, &QTimer::timeout, this, &ProcessingOptionsSheet::_tick);
  _countdown->start(1000);
  // Gives the start button its first text, as it was created with none.
  _refresh();
}

ProcessingOptionsSheet::~ProcessingOptionsSheet() {
  // The timer is a child of this widget and still exists here, since QWidget deletes its children
  // only after this body has run.
  _countdown->stop();
  // A ticked box remembers the options however the sheet was closed.
  if (_state.remember) rememberProcessingOptions(_state.options);
}

void ProcessingOptionsSheet::_refresh() {
  auto t = l10n(this);
  // The meeting's own language is stored as "original" and shown in words, as the other pickers do.
  const std::optional<QString>& language = _state.options.language;
  QString shown;
  if (language) shown = MinutesLanguage::fromText(*language).name.value_or(t->originalLanguage());
  _languageValue->setText(shown);
  _languageValue->setVisible(language.has_value());
  _startButton->setText(_state.touched ? t->startAction() : t->startWithCountdown(_state.left));
}

// Nothing sets the flag back. The timer may go on running, but _tick then returns at once and the
// button shows its text without the seconds.
void ProcessingOptionsSheet::_touched() {
  if (_state.touched) return;
  _state.touched = true;
  _refresh();
}

void ProcessingOptionsSheet::_setRemember(bool remember) {
  _touched();
  _state.remember = remember;
  // Brings the box in line when the call did not come from it. setChecked emits toggled and so
  // enters this method once more, where box and value agree and it ends.
  if (_rememberBox->isChecked() != remember) _rememberBox->setChecked(remember);
}

void ProcessingOptionsSheet::_tick() {
  if (_state.touched) return;
  // Counts down to 1, not 0: from 15, fourteen ticks bring it to 1 and the fifteenth closes the
  // sheet, 15 seconds after the start.
  if (_state.left > 1) {
    --_state.left;
    _refresh();
    return;
  }
  _countdown->stop();
  _close();
}

void ProcessingOptionsSheet::_close() {
  // The result type must match the one askProcessingOptions opens; inside any other overlay, or
  // none, the cast gives null and nothing is closed.
  if (auto* sheet = dynamic_cast<ui::ResultSheet<ProcessingOptions>*>(ui::Overlay::containing(this)))
    sheet->done(_state.options);
}

void ProcessingOptionsSheet::_start() {
  // Stopped before closing, so that no later tick closes the sheet a second time.
  _countdown->stop();
  // Written before the sheet answers; the destructor, which covers the other ways of closing,
  // writes the same options again.
  if (_state.remember) rememberProcessingOptions(_state.options);
  _close();
}

BoundTask<> ProcessingOptionsSheet::_pickLanguage() {
  // Comes before the list opens, or the countdown could run out and close the sheet while the user
  // is still choosing.
  _touched();
  auto t = l10n(this);
  auto* sheet = new ui::ResultSheet<QString>(this);
  // The list has no title of its own: a reader names it by the question it answers.
  sheet->setAccessibleName(t->languageAskTitle());
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(m::sides(m::cardPaddingCompact, m::none, m::cardPaddingCompact));
  column->setSpacing(m::none);
  QWidget* focus = nullptr;  // the chosen language, else the first
  for (const QString& name : languageOptions()) {
    const bool chosen = _state.options.language == name;
    auto* row = optionRow(chosen ? ui::Icon::Check : ui::Icon::Translate,
                          chosen ? accent() : ui::Theme::scheme()[ui::ColorRole::OnSurfaceVariant], name,
                          languageHint(*t, name));
    ui::setAccessibleRole(row, QAccessible::RadioButton);  // one of the languages, the chosen one checked
    ui::setAccessibleChecked(row, chosen);
    // The name is captured by value because the click comes long after the loop variable has gone.
    connect(row, &ui::Card::clicked, sheet, [sheet, name] { sheet->done(name); });
    column->addWidget(row);
    // The first row is taken as a start and replaced only by the chosen one.
    if (!focus || chosen) focus = row;
  }
  sheet->setContent(list);
  if (focus) sheet->setInitialFocus(focus);
  const std::optional<QString> picked = co_await sheet->exec();
  // A list closed without a choice leaves the language as it was, though the countdown stays off.
  if (!picked) co_return;
  // copyWith is given the language alone and so keeps the tier.
  _state.options = _state.options.copyWith(*picked);
  // The pick is stored as the preferred language at once, whether or not the box to remember the
  // options is ticked.
  prefs::preferredLanguage.set(*picked);
  Prefs::sync();
  _refresh();
}

QCoro::Task<ProcessingOptions> askProcessingOptions(QWidget* page) {
  // Remembered options answer before any page is needed, so no sheet is created for them.
  if (auto saved = savedProcessingOptions()) co_return *saved;
  const QString language = preferredLanguage().text();
  const ProcessingOptions fallback{language, QStringLiteral("now")};
  // Without a page there is nothing to show the sheet on, so the preferred language and the "now"
  // tier are the answer.
  if (!page) co_return fallback;
  auto* sheet = new ui::ResultSheet<ProcessingOptions>(page);
  sheet->setContent(new ProcessingOptionsSheet(fallback, 15));
  // A sheet that closes without a result gives the same fallback, so the caller has options to
  // work with in either case.
  co_return (co_await sheet->exec()).value_or(fallback);
}
