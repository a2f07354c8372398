/*
 * Asks the user one question at a time, in a sheet or dialog over the given anchor, and hands the
 * answer to the awaiting caller. Each of the coroutines builds its widgets, connects the possible
 * answers to done() and passes on the optional that exec() yields. Nothing is changed or sent from
 * here; acting on the answer is left to the caller. The short choices are columns of card rows,
 * while the languages are a list painted by a delegate, in which item data carries the hint, the
 * check mark and the answer.
 */
#include "features/meeting/detail/detail_sheets.h"

#include <algorithm>
#include <functional>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "features/card_row.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/minutes_languages.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kQuoteLength = 80;
constexpr int kNumberBadgeSize = 32;         // a numbered badge before a sheet row
constexpr int kLanguageListMinHeight = 240;  // the language list on a short window

// A row of the language list: its height with one line and with a hint under it, and the gap
// between its icon and its texts. Its ends and the room above and below its texts are a dense
// list row's.
struct LanguageRowStyle {
  int height = 52;
  int heightWithHint = 64;
  int iconGap = 20;
};
constexpr LanguageRowStyle kLanguageRow;

// A painted round badge with a number: filled in the accent colour when marked.
class NumberBadge : public QWidget {
 public:
  NumberBadge(int number, bool marked) : _number(number), _marked(marked) {
    setFixedSize(kNumberBadgeSize, kNumberBadgeSize);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Read at each paint, so the badge takes the colours of the current theme whenever it is
    // redrawn.
    const ui::Scheme& s = ui::Theme::scheme();
    p.setPen(Qt::NoPen);
    p.setBrush(_marked ? s.accent() : ui::withAlpha(s.accent(), ui::st::states.tint));
    p.drawEllipse(rect());
    p.setPen(_marked ? s.onAccent() : s.accent());
    p.setFont(ui::font(ui::TextStyle::LabelLarge, m::bold));
    p.drawText(rect(), Qt::AlignCenter, QString::number(_number));
  }

 private:
  int _number;
  bool _marked;
};

// One tappable row of a sheet: a leading widget, a title and an optional second line.
ui::Card* sheetRow(QWidget* leading, const QString& title, const QString& subtitle = {}, bool clickable = true) {
  auto* card = new CardRow(leading, title, subtitle, nullptr,
                           {.padding = m::symmetric(m::cardPaddingCompact, m::cardPaddingV)});
  card->setClickable(clickable);
  // A row that cannot be chosen is left out of the Tab order as well.
  card->setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
  // Joins both lines for screen readers, such as "Title, second line", without a stray comma when
  // there is no second line.
  card->setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
  return card;
}

QLabel* iconLabel(ui::Icon icon, const QColor& color) {
  auto* l = new QLabel;
  // The colour is painted into the pixmap here, so it stays as it was when the label was made.
  l->setPixmap(ui::icon(icon, color, m::actionIconSize).pixmap(m::actionIconSize, m::actionIconSize));
  l->setFixedSize(m::actionIconSize, m::actionIconSize);
  return l;
}

// The content of a sheet: a column with the given rows.
QWidget* column(const QList<QWidget*>& rows, int top = 0) {
  auto* content = new QWidget;
  auto* box = new QVBoxLayout(content);
  box->setContentsMargins(m::sides(m::sheetInset, top, m::sheetEndShort));
  box->setSpacing(m::none);
  // Adding a row to the layout makes it a child of the content widget, so the rows are deleted
  // together with it.
  for (QWidget* w : rows) box->addWidget(w);
  return content;
}

// ---- the language list --------------------------------------------------------------------------

enum LanguageRole { HintRole = Qt::UserRole + 1, CheckedRole, ValueRole };

// A row's language: its ValueRole holds the name, and nothing on the meeting's own language.
MinutesLanguage languageOf(const QListWidgetItem* item) {
  // A missing value is the signal here, not an empty one: showLanguageSheet() sets ValueRole only
  // on rows that have a language name.
  const QVariant name = item->data(ValueRole);
  return name.isValid() ? MinutesLanguage{name.toString()} : MinutesLanguage::asSpoken();
}

class LanguageDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Rows come in two heights, 52 without a hint and 64 with one, which must match the two ways
  // paint() lays out the texts.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {option.rect.width(),
            index.data(HintRole).toString().isEmpty() ? kLanguageRow.height : kLanguageRow.heightWithHint};
  }
  // Draws the whole row itself and leaves the base class out, so no selection is painted: the tint
  // marks the row under the mouse or the keyboard, and the check icon marks the language in use.
  // The painter is shared with other rows, hence the save and restore.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& s = ui::Theme::scheme();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect r = option.rect.adjusted(m::listRowPadding, 0, -m::listRowPadding, 0);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus))
      p->fillRect(option.rect, ui::withAlpha(s.onSurface(), 0.06));
    const bool checked = index.data(CheckedRole).toBool();
    // Relies on showLanguageSheet() adding the meeting's own language first. The check icon takes
    // precedence over the document icon when that row is the one in use.
    const bool original = index.row() == 0;
    const QRect icon(rtl ? r.right() - m::actionIconSize : r.left(), r.center().y() - m::actionIconSize / 2,
                     m::actionIconSize, m::actionIconSize);
    ui::paintIcon(*p, checked ? ui::Icon::Check : (original ? ui::Icon::Document : ui::Icon::Translate), icon,
                  checked ? s.accent() : s.onSurfaceVariant());
    // Room kept free for the icon, taken from the left, or from the right in a right-to-left
    // layout. With an icon 24 wide the texts would start 24 + 20 = 44 in from the padded edge.
    const int textStart = m::actionIconSize + kLanguageRow.iconGap;
    const QRect text = rtl ? r.adjusted(0, m::listRowPaddingV, -textStart, -m::listRowPaddingV)
                           : r.adjusted(textStart, m::listRowPaddingV, 0, -m::listRowPaddingV);
    const QString hint = index.data(HintRole).toString();
    const Qt::Alignment align = rtl ? Qt::AlignRight : Qt::AlignLeft;
    p->setPen(s.onSurface());
    p->setFont(ui::font(ui::TextStyle::BodyLarge, original ? m::semiBold : 0));
    // Measured while the title's font is set. The hint is placed by this height after the painter
    // has moved on to the smaller font.
    const QFontMetrics fm(p->font());
    if (hint.isEmpty()) {
      ui::drawText(p, text, align | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
    } else {
      ui::drawText(p, QRect(text.left(), text.top(), text.width(), fm.height()), align | Qt::AlignVCenter,
                   index.data(Qt::DisplayRole).toString());
      p->setFont(ui::font(ui::TextStyle::BodySmall));
      p->setPen(s.onSurfaceVariant());
      // The hint starts below the title and its gap, and its height is reduced by the same amount
      // so that it ends where the text area ends.
      const int hintTop = fm.height() + m::lineGap;
      ui::drawText(p, QRect(text.left(), text.top() + hintTop, text.width(), text.height() - hintTop),
                   align | Qt::AlignTop, hint);
    }
    p->restore();
  }
};

class LanguageList : public QListWidget {
 public:
  // Must be set before the list can take keys, because calling an empty std::function throws.
  std::function<void(MinutesLanguage)> onChosen;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Enter answers with the current row and goes no further. Other keys, such as the arrows, keep
    // the list's usual handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
      onChosen(languageOf(currentItem()));
      return;
    }
    QListWidget::keyPressEvent(event);
  }
};

}  // namespace

QString quotedSegment(const QString& text) {
  // The limit itself still fits: 80 characters are quoted whole, while 81 become the first 80 and
  // an ellipsis.
  const QString cut = text.size() <= kQuoteLength ? text : text.left(kQuoteLength) + QStringLiteral("…");
  return QLatin1Char('"') + cut + QLatin1Char('"');
}

// Finds out only which kind of correction is wanted. The new words and the new speaker are asked
// for by askSegmentWords() and pickSegmentSpeaker().
QCoro::Task<std::optional<SegmentFix>> showSegmentFixSheet(QWidget* anchor, QString text) {
  const auto texts = l10n(anchor);
  auto* sheet = new ui::ResultSheet<SegmentFix>(anchor);
  sheet->setShowDragHandle(true);
  auto* quote = ui::label(quotedSegment(text), ui::TextStyle::BodySmall);
  quote->setWordWrap(true);
  quote->setContentsMargins(m::sides(m::cardPaddingCompact, m::none, m::itemGap));
  ui::setTextColor(quote, ui::ColorRole::Outline);
  const QColor ink = ui::Theme::scheme().onSurfaceVariant();
  auto* words = sheetRow(iconLabel(ui::Icon::Edit, ink), texts->fixTheWords());
  auto* speaker = sheetRow(iconLabel(ui::Icon::Mic, ink), texts->someoneElseSaidThis());
  QObject::connect(words, &ui::Card::clicked, sheet, [sheet] { sheet->done(SegmentFix::Words); });
  QObject::connect(speaker, &ui::Card::clicked, sheet, [sheet] { sheet->done(SegmentFix::Speaker); });
  sheet->setContent(column({quote, words, speaker}, 4));
  sheet->setInitialFocus(words);
  co_return co_await sheet->exec();
}

QCoro::Task<std::optional<QString>> askSegmentWords(QWidget* anchor, QString text) {
  const auto texts = l10n(anchor);
  auto* dialog = new ui::ResultDialog<QString>(anchor);
  dialog->setTitle(texts->fixTheWords());
  auto* field = new QPlainTextEdit;
  field->setPlainText(text);
  // Tab moves on to the buttons instead of typing a tab into the text, which would hold keyboard
  // users in the field.
  field->setTabChangesFocus(true);
  field->setAccessibleName(texts->fixTheWords());
  ui::followTextDirection(field);
  field->setMinimumHeight(120);
  dialog->setContent(field);
  dialog->addCancelButton(texts->cancel());
  auto* save = dialog->appendButton(texts->save(), ui::Button::Variant::Filled);
  // The answer is the whole text without blanks at its ends, whether or not it was edited. A field
  // with nothing but blanks gives an empty string, which is not the same as an empty optional, so
  // callers must tell the two apart.
  QObject::connect(save, &ui::Button::clicked, dialog,
                   [dialog, field] { dialog->done(field->toPlainText().trimmed()); });
  dialog->setInitialFocus(field);
  co_return co_await dialog->exec();
}

QCoro::Task<std::optional<QString>> pickSegmentSpeaker(QWidget* anchor, QList<SpeakerCandidate> candidates) {
  auto* sheet = new ui::ResultSheet<QString>(anchor);
  sheet->setShowDragHandle(true);
  QList<QWidget*> rows;
  for (const SpeakerCandidate& c : candidates) {
    auto* row = sheetRow(iconLabel(ui::Icon::Person, c.color), c.name);
    // The row shows the name but answers with the label. The label is copied into the handler, as
    // the handler runs long after the loop variable is gone.
    QObject::connect(row, &ui::Card::clicked, sheet, [sheet, label = c.label] { sheet->done(label); });
    rows << row;
  }
  sheet->setContent(column(rows, 4));
  // first() must not be called on an empty list, and without candidates the sheet has no rows to
  // focus.
  if (!rows.isEmpty()) sheet->setInitialFocus(rows.first());
  co_return co_await sheet->exec();
}

QCoro::Task<std::optional<MinutesLanguage>> showLanguageSheet(QWidget* anchor, std::optional<QString> viewLanguage) {
  const auto texts = l10n(anchor);
  auto* sheet = new ui::ResultSheet<MinutesLanguage>(anchor);
  sheet->setShowDragHandle(true);
  sheet->setAccessibleName(texts->viewInAnotherLanguage());
  auto* list = new LanguageList;
  list->setItemDelegate(new LanguageDelegate(list));
  list->setFrameShape(QFrame::NoFrame);
  // Rows with and without a hint differ in height, so the list must ask the delegate for each of
  // them.
  list->setUniformItemSizes(false);
  list->setMouseTracking(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->viewport()->setAutoFillBackground(false);
  list->setAccessibleName(texts->viewInAnotherLanguage());
  // Captures locals by reference, so it must be called only while the rows are being built, before
  // the coroutine suspends.
  auto add = [&](const QString& title, const QString& hint, bool checked, const MinutesLanguage& value) {
    auto* item = new QListWidgetItem(title, list);
    item->setData(HintRole, hint);
    item->setData(CheckedRole, checked);
    if (checked) {
      // The ✓ is read too: the language shown is the checked row (which a click does not untick).
      item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
      item->setData(Qt::CheckStateRole, Qt::Checked);
    }
    // Left unset for the meeting's own language, which is how languageOf() recognises that row.
    if (value.name) item->setData(ValueRole, *value.name);
    item->setData(Qt::AccessibleTextRole, hint.isEmpty() ? title : title + QStringLiteral(", ") + hint);
  };
  add(texts->originalLanguage(), texts->asSpokenInMeeting(), !viewLanguage, MinutesLanguage::asSpoken());
  // An empty viewLanguage equals none of the names, so only the first row is checked then. A
  // language that is not among the options leaves every row unchecked.
  for (const QString& name : languageOptions())
    add(name, languageHint(*texts, name).value_or(QString()), viewLanguage == name, {name});
  // Keyboard and mouse take separate paths, this one for Enter and itemClicked for clicks, but
  // both turn the row into a language with languageOf().
  list->onChosen = [sheet](const MinutesLanguage& value) { sheet->done(value); };
  QObject::connect(list, &QListWidget::itemClicked, sheet,
                   [sheet](QListWidgetItem* item) { sheet->done(languageOf(item)); });
  // The list opens on the language shown now, else on its first.
  list->setCurrentRow(0);
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->data(CheckedRole).toBool()) list->setCurrentRow(row);
  // Three fifths of the window's height, but at least 240: a window 800 high gives 480, and one
  // 300 high would give 180 and so gets 240. Multiplying before dividing matters, since 3 / 5
  // alone is 0 in integers.
  list->setMinimumHeight(std::max(kLanguageListMinHeight, anchor->window()->height() * 3 / 5));
  sheet->setContent(list);
  sheet->setInitialFocus(list);
  co_return co_await sheet->exec();
}

QCoro::Task<std::optional<QString>> showThreadSheet(QWidget* anchor, QList<qv::MeetingSummary> thread,
                                                    QString currentId) {
  const auto texts = l10n(anchor);
  auto* sheet = new ui::ResultSheet<QString>(anchor);
  sheet->setShowDragHandle(true);
  QList<QWidget*> rows;
  for (int i = 0; i < thread.size(); ++i) {
    const qv::MeetingSummary& entry = thread[i];
    const QString id = entry.id;
    // The meeting already open is listed for orientation only: its badge is filled and its row has
    // no click handler, so the sheet cannot answer with currentId.
    const bool own = id == currentId;
    // A start time that is missing or cannot be formatted gives an empty string, and the row then
    // goes without its second line.
    const QString when =
        formatLocalDate(entry.startedAt.value_or(QString()), QStringLiteral("EEE d MMM, h:mm a"), texts->localeName)
            .value_or(QString());
    // Numbers start at 1 and follow the order of the list as given; nothing is sorted here. The
    // fallback title stands in only when the title is absent, not when it is an empty string.
    auto* row = sheetRow(new NumberBadge(i + 1, own), entry.title.value_or(texts->meetingFallbackTitle()), when, !own);
    if (!own) QObject::connect(row, &ui::Card::clicked, sheet, [sheet, id] { sheet->done(id); });
    rows << row;
  }
  sheet->setContent(column(rows, 4));
  co_return co_await sheet->exec();
}
