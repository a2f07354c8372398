/*
 * Runs a search as the user types and lists the hits. Typing restarts a timer, and the timer or
 * the submit signal starts _run, which asks the service and puts the answer into both
 * _state.results and the list model. refresh then shows either a text or the list, judged by
 * _state. The model holds finished strings, and the delegate measures and paints them by the same
 * rules. Row numbers of the list index _state.results too, so the two have to be filled together.
 */
#include "features/insights/search_screen.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "api/api.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/routes.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/accessibility.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

constexpr int kSearchRowPaddingV = 10;  // above and below a hit's texts

constexpr int kDebounceMs = 350;

// These roles start above Qt::UserRole, clear of those Qt uses itself.
enum Role { TitleRole = Qt::UserRole + 1, SnippetRole, MetaRole };

// The fallback stands in for a missing title; one that is present but empty stays empty.
QString titleOf(const qv::SearchHit& result, const AppLocalizations& t) {
  return result.title.value_or(t.meetingFallbackTitle());
}

}  // namespace

QString searchResultMeta(const qv::SearchHit& result, const QString& localeName) {
  const auto t = lookupAppLocalizations(AppLocale::fromTag(localeName));
  QStringList parts;
  // An unreadable start leaves out the date, and the line then holds the place alone. The day is
  // taken in local time, so a late UTC evening can show as the next day.
  const QDateTime started = QDateTime::fromString(result.startedAt, Qt::ISODateWithMs);
  if (started.isValid()) parts << formatDatePattern(QStringLiteral("d MMM yyyy"), started.toLocalTime(), localeName);
  // This may be something other than a string. Then toString() is empty, the transcript case does
  // not match, and the word for minutes is used; a string other than "transcript" is shown as it
  // came. The isolates keep names of another writing direction from reordering the text around
  // them.
  const QJsonValue& where = result.where;
  if (where.toString() == QLatin1String("transcript"))
    parts << t->inTranscriptBy(isolate(result.speaker));
  else
    parts << t->inWhere(where.isString() ? isolate(where.toString()) : t->minutesWord());
  return joinIsolated(parts, u"  ·  ");
}

// The results, as the list shows them.
class SearchResultModel : public QAbstractListModel {
 public:
  explicit SearchResultModel(QObject* parent) : QAbstractListModel(parent) {}
  // Turns each hit into its finished strings once, so that data() has little left to do. The reset
  // calls around the change make the view drop its old indexes and ask for the rows again.
  void setResults(const QList<qv::SearchHit>& results, const AppLocalizations& t) {
    beginResetModel();
    _rows.clear();
    for (const qv::SearchHit& r : results) _rows.append({titleOf(r, t), r.snippet, searchResultMeta(r, t.localeName)});
    endResetModel();
  }
  // A flat list: rows have no children, so a valid parent has to answer 0.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= _rows.size()) return {};
    const Row& row = _rows[index.row()];
    switch (role) {
      case TitleRole: return row.title;
      case SnippetRole: return row.snippet;
      case MetaRole: return row.meta;
      // Qt's own keyboard search in a view matches against this role.
      case Qt::DisplayRole: return row.title;
      case Qt::AccessibleTextRole: return ui::spokenText(row.title);
      case Qt::AccessibleDescriptionRole: return ui::spokenText(row.snippet + QLatin1Char('\n') + row.meta);
      default: return {};
    }
  }

 private:
  struct Row {
    QString title, snippet, meta;
  };
  QList<Row> _rows;
};

// One result: the title (bold, one line), the snippet (at most two lines), the meta line in the
// accent colour; each cut with an ellipsis.
class SearchResultDelegate : public QStyledItemDelegate {
 public:
  // The view is the parent and so owns the delegate; setItemDelegate() does not take it over.
  explicit SearchResultDelegate(QListView* view) : QStyledItemDelegate(view), _view(view) {}

  // The height has to add up to what paint() uses, or rows would be cut or leave gaps. With lines
  // of 20, 18 and 14 pixels and a snippet of two lines it is 2 * 10 + 20 + 2 * 18 + 14 = 90, plus
  // two line gaps. An empty snippet takes no line, but both gaps stay.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString snippetText = index.data(SnippetRole).toString();
    const int title = lineHeight(index.data(TitleRole).toString(), titleFont());
    const int snippet = lineHeight(snippetText, ui::font(ui::TextStyle::BodyMedium));
    const int meta = lineHeight(index.data(MetaRole).toString(), ui::font(ui::TextStyle::LabelSmall));
    const int width = _view->viewport()->width();
    const int lines = snippetLines(snippetText, width - 2 * m::listRowPadding);
    Q_UNUSED(option);
    return {width, 2 * kSearchRowPaddingV + title + m::lineGap + lines * snippet + m::lineGap + meta};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& s = ui::Theme::scheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Focus gives the stronger tint, 0.10, and wins over hover or selection at 0.06.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected))
      p->fillRect(option.rect, ui::withAlpha(s.onSurface(), option.state & QStyle::State_HasFocus ? 0.10 : 0.06));
    const bool rtl = option.direction == Qt::RightToLeft;
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
    QRect r = option.rect.adjusted(m::listRowPadding, kSearchRowPaddingV, -m::listRowPadding, -kSearchRowPaddingV);

    p->setFont(titleFont());
    p->setPen(s.onSurface());
    const QString title = index.data(TitleRole).toString();
    const int titleHeight = lineHeight(title, titleFont());
    ui::drawText(p, QRect(r.left(), r.top(), r.width(), titleHeight), align, title, ui::Elide::End);
    int y = r.top() + titleHeight + m::lineGap;

    const QFont snippetFont = ui::font(ui::TextStyle::BodyMedium);
    p->setFont(snippetFont);
    p->setPen(s.onSurfaceVariant());
    const QString snippet = index.data(SnippetRole).toString();
    const int snippetHeight = lineHeight(snippet, snippetFont);
    // Both lines take their direction from the whole snippet, so a second line that begins with a
    // word of the other direction still runs like the first.
    for (const QString& line : wrapped(snippet, snippetFont, r.width())) {
      ui::drawText(p, QRect(r.left(), y, r.width(), snippetHeight), align, line, ui::Elide::None,
                   ui::textDirection(snippet, option.direction));
      y += snippetHeight;
    }
    y += m::lineGap;

    const QFont metaFont = ui::font(ui::TextStyle::LabelSmall);
    p->setFont(metaFont);
    p->setPen(s.accent());
    const QString meta = index.data(MetaRole).toString();
    ui::drawText(p, QRect(r.left(), y, r.width(), lineHeight(meta, metaFont)), align, meta, ui::Elide::End);
    p->restore();
  }

 private:
  static QFont titleFont() { return ui::font(ui::TextStyle::TitleSmall, m::bold); }
  QListView* _view;

  // The height of one line of `text`: the font's own, or more where its characters come from a
  // taller font that stands in for this one (Arabic script beside a Latin font).
  static int lineHeight(const QString& text, const QFont& font) {
    const int own = QFontMetrics(font).height();
    if (text.isEmpty()) return own;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // As many columns as characters puts the whole text on one line, so the tallest font in it
    // counts.
    line.setNumColumns(int(text.size()));
    const int height = int(std::ceil(line.height()));
    layout.endLayout();
    return std::max(own, height);
  }

  // At most two lines; the second ends with an ellipsis when the text goes on.
  static QStringList wrapped(const QString& text, const QFont& font, int width) {
    QStringList lines;
    // No text or no room gives no lines, which also takes the snippet's height out of sizeHint().
    if (text.isEmpty() || width <= 0) return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    // When text is left after the second line, everything from that line's start is elided to the
    // width: with breaks at 40 and 80 in 100 characters, characters 40 to 99 go into elidedText().
    // simplified() first turns line breaks in that rest into spaces, so that it stays one line.
    for (int i = 0; i < 2; ++i) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(width);
      const QString part = text.mid(line.textStart(), line.textLength());
      if (i == 1 && line.textStart() + line.textLength() < text.size())
        lines << QFontMetrics(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      else
        lines << part.trimmed();
    }
    layout.endLayout();
    return lines;
  }

  // Counts by really wrapping, with the font paint() uses, so that the measure and the picture
  // agree.
  static int snippetLines(const QString& text, int width) {
    return int(wrapped(text, ui::font(ui::TextStyle::BodyMedium), width).size());
  }
};

// _build() has to come before refresh(), which touches the widgets it makes.
SearchScreen::SearchScreen(QWidget* parent) : Page(parent) {
  _debounce = new QTimer(this);
  _debounce->setSingleShot(true);
  _debounce->setInterval(kDebounceMs);
  connect(_debounce, &QTimer::timeout, this, [this] { spawn(_run(_query->text())); });
  _build();
  refresh();
}

// Keeps a wait still running from starting a search while the screen is being taken down.
SearchScreen::~SearchScreen() { _debounce->stop(); }

void SearchScreen::_build() {
  auto t = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, QString(), backButtonTooltip(*t), m::formColumn);
  ui::AppBar* bar = frame.bar;
  _query = new ui::TextField;
  _query->setBorderless(true);
  _query->setPlaceholder(t->searchEverythingHint());
  _query->setAccessibleName(t->searchEverythingHint());
  _query->lineEdit()->setAccessibleName(t->searchEverythingHint());
  _query->lineEdit()->setInputMethodHints(Qt::ImhNoPredictiveText);
  bar->setTitleWidget(_query);
  _ring = new ui::ProgressRing;
  _ring->setDiameter(18);
  bar->addWidget(_ring);
  connect(_query, &ui::TextField::textEdited, this, [this](const QString& text) { _onChanged(text); });
  connect(_query, &ui::TextField::submitted, this, [this] { spawn(_run(_query->text())); });

  // The text goes in as page 0 and the list as page 1; refresh() picks them by these numbers.
  _body = frame.body;
  _empty = ui::label(QString(), ui::TextStyle::BodyLarge);
  _empty->setAlignment(Qt::AlignCenter);
  _empty->setWordWrap(true);
  _empty->setContentsMargins(m::uniform(m::dialogPadding));
  _body->addWidget(_empty);

  _model = new SearchResultModel(this);
  _list = new QListView;
  _list->setModel(_model);
  _list->setItemDelegate(new SearchResultDelegate(_list));
  _list->setFrameShape(QFrame::NoFrame);
  _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows differ in height with their snippet's lines, so each one has to be measured. Adjust lays
  // them out again when the width changes and the snippets wrap elsewhere.
  _list->setUniformItemSizes(false);
  _list->setResizeMode(QListView::Adjust);
  _list->setMouseTracking(true);
  _list->setAccessibleName(t->searchEverything());
  _list->viewport()->setAutoFillBackground(false);
  connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { spawn(_open(index.row())); });
  connect(_list, &QListView::activated, this, [this](const QModelIndex& index) { spawn(_open(index.row())); });
  _body->addWidget(_list);

  _query->lineEdit()->setFocus();
  setFirstFocus(_query->lineEdit());
}

// There are three states: no results yet gives the hint in the outline colour, an empty answer
// gives the nothing-found text, and hits give the list. An empty string from _emptyText() stands
// for the last.
void SearchScreen::refresh() {
  _ring->setVisible(_state.loading);
  const QString text = _emptyText();
  if (text.isEmpty()) {
    _body->setCurrentIndex(1);
  } else {
    _empty->setText(text);
    ui::setTextColor(_empty, _state.results ? ui::ColorRole::OnSurfaceVariant : ui::ColorRole::Outline);
    _body->setCurrentIndex(0);
  }
}

QString SearchScreen::_emptyText() const {
  auto t = l10n(this);
  if (!_state.results) return t->searchEmptyBody();
  if (_state.results->isEmpty()) return t->nothingFoundFor(isolate(_query->text().trimmed()));
  return {};
}

void SearchScreen::_onChanged(const QString&) {
  // Only the last change within the wait leads to a search; it runs with the field's text then.
  _debounce->start();
}

// Sends the trimmed text but compares the raw one afterwards: if "ab" was asked and the field
// holds "abc" when the answer comes, the answer is dropped. Fewer than two characters clear the
// results and ask nothing. A failed search shows a message and leaves the earlier results in
// place. The text is a copy, so it keeps its value across the wait.
BoundTask<> SearchScreen::_run(QString text) {
  const QString query = text.trimmed();
  if (query.size() < 2) {
    _state.results.reset();
    refresh();
    co_return;
  }
  _state.loading = true;
  refresh();
  try {
    QList<qv::SearchHit> answer = co_await AppContext::of(this).api->search().search(query);
    if (_query->text() == text) {
      // The model is filled from the stored list, which keeps its row numbers in line with
      // _state.results for _open().
      _state.results = std::move(answer);
      _model->setResults(*_state.results, *l10n(this));
    }
  } catch (const ApiError&) { ui::showMessage(this, l10n(this)->searchFailed()); }
  _state.loading = false;
  refresh();
}

BoundTask<> SearchScreen::_open(int row) {
  // A short query clears the results but leaves the model's rows, so the row is checked against
  // _state.results and not against the model.
  if (!_state.results || row < 0 || row >= _state.results->size()) co_return;
  // A copy, since a later answer may replace the results during the wait.
  const QString id = (*_state.results)[row].id;
  if (Navigator* navigator = Navigator::of(this)) co_await Routes::of(this).openMeeting(navigator, id, {});
}

QCoro::Task<> openSearchScreen(Navigator* navigator) { co_await navigator->push(new SearchScreen); }
