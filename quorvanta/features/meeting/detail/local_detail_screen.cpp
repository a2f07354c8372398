/*
 * Shows one meeting from its stored JSON as a page with a banner and two tabs, minutes and
 * transcript, and lets the user share, copy or delete it. The constructor parses the JSON into
 * _state first, since the title, both tabs and the outgoing texts are read from it. The minutes
 * tab is built from labels, while the transcript runs through a list model and a delegate that
 * paints each row. Sharing and copying use the same text builder and differ in the sections they
 * pass. Deleting removes the local record, checks that it is gone, and only then asks the service
 * to delete its copy and closes the page with true.
 */
#include "features/meeting/detail/local_detail_screen.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "core/json_util.h"
#include "features/app_context.h"
#include "features/meeting/meeting_fields.h"
#include "features/routes.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/toolkit_texts.h"
#include "l10n/whatsapp_text.h"
#include "platform/share.h"
#include "store/local_store.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/page_frame.h"

namespace m = ui::metrics;

namespace {

constexpr int kPageTopTall = 16;  // the page's content below its app bar: it opens with text of its own

// The order matters: _shareText lists its boxes in it, and _minutesTab pairs its own lists with
// these keys by position, one place further on because the summary has no heading there.
const QStringList kSections = {QStringLiteral("summary"), QStringLiteral("key_points"), QStringLiteral("decisions"),
                               QStringLiteral("action_items"), QStringLiteral("follow_ups")};
// An owner stored as exactly this word is treated as no owner by localActionItemText.
const QString kUnassigned = QStringLiteral("Unassigned");

// The transcript: one entry per segment, the speaker over the text, laid out only when in view.
class SegmentModel : public QAbstractListModel {
 public:
  SegmentModel(QList<qv::Segment> segments, std::function<QString(const QString&)> speaker, QObject* parent)
      : QAbstractListModel(parent), _segments(std::move(segments)), _speaker(std::move(speaker)) {}
  // The list is flat, so an entry has no children; only the invalid root index has rows.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(_segments.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    const qv::Segment& s = _segments.at(index.row());
    // The display and accessible texts carry speaker and words together, while the two user roles
    // hand them to SegmentDelegate separately, as it draws them in different fonts and colours.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
      return _speaker(s.speaker) + QLatin1Char('\n') + s.text;
    if (role == Qt::UserRole) return _speaker(s.speaker);
    if (role == Qt::UserRole + 1) return s.text;
    return {};
  }

 private:
  QList<qv::Segment> _segments;
  std::function<QString(const QString&)> _speaker;
};

// Draws the speaker's name over the wrapped words. paint and sizeHint must keep using the same
// fonts, padding and gap, since the height from sizeHint is the room paint has; a change to one
// alone would cut the text off or leave a hole under it.
class SegmentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ui::Scheme& scheme = ui::Theme::scheme();
    const QRect area =
        option.rect.adjusted(m::listRowPadding, m::listRowPaddingV, -m::listRowPadding, -m::listRowPaddingV);
    // Leading alignment is resolved against the row's direction, so the text starts at the right
    // edge in a right-to-left layout.
    const int align =
        int(QStyle::visualAlignment(option.direction, Qt::AlignLeading | Qt::AlignTop)) | Qt::TextWordWrap;
    p->save();
    p->setFont(ui::font(ui::TextStyle::LabelSmall, m::bold));
    p->setPen(scheme.accent());
    const QRect nameRect =
        QStyle::visualRect(option.direction, option.rect, QRect(area.topLeft(), QSize(area.width(), nameHeight())));
    ui::drawText(p, nameRect, align, index.data(Qt::UserRole).toString());
    p->setFont(ui::font(ui::TextStyle::BodyMedium));
    p->setPen(scheme.onSurface());
    QRect textRect = area;
    textRect.setTop(area.top() + nameHeight() + m::lineGap);
    ui::drawText(p, textRect, align, index.data(Qt::UserRole + 1).toString());
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row's width may not be known yet, in which case 400 stands in for it; the floor of 80
    // keeps a very narrow view from wrapping the words into an extremely tall row.
    const int width = std::max(80, option.rect.width() > 0 ? option.rect.width() - 2 * m::listRowPadding : 400);
    const QFontMetrics body(ui::font(ui::TextStyle::BodyMedium));
    // The height of 100000 is only a generous limit: the wrapped text's real height is what comes
    // back and goes into the hint.
    const QRect text =
        body.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, index.data(Qt::UserRole + 1).toString());
    return {width + 2 * m::listRowPadding, 2 * m::listRowPaddingV + nameHeight() + m::lineGap + text.height()};
  }

 private:
  static int nameHeight() { return QFontMetrics(ui::font(ui::TextStyle::LabelSmall, m::bold)).height(); }
};

}  // namespace

// A task "Send report" with an owner shown as "Anna" and the due text "Friday" becomes "Send
// report — Anna (Friday)". Each part is left out on its own when empty, so a due date can follow
// the task directly.
QString localActionItemText(const qv::StoredActionItem& item, const std::function<QString(const QString&)>& speaker) {
  QString text = item.task;
  if (!item.owner.isEmpty() && item.owner != kUnassigned) text += QStringLiteral(" — ") + speaker(item.owner);
  if (!item.due.isEmpty()) text += QStringLiteral(" (") + item.due + QLatin1Char(')');
  return text;
}

QCoro::Task<bool> openLocalDetailScreen(Navigator* navigator, QJsonObject meeting) {
  const std::optional<bool> deleted = co_await navigator->push(new LocalDetailScreen(std::move(meeting)));
  // Leaving the page without a result counts as not deleted; true comes only from the finish(true)
  // at the end of _delete.
  co_return deleted.value_or(false);
}

LocalDetailScreen::LocalDetailScreen(QJsonObject meeting, QWidget* parent)
    : ResultPage<bool>(parent), _state{qv::Meeting::fromJson(meeting)} {
  const auto l10n = AppLocalizations::of(this);
  const ui::PageFrame frame = ui::pageFrame(this, _title(), backButtonTooltip(*l10n), m::readingColumn);
  ui::AppBar* bar = frame.bar;
  connect(bar->addAction(ui::Icon::Share, l10n->shareAsText()), &QAbstractButton::clicked, this,
          [this] { spawn(_shareText()); });
  connect(bar->addAction(ui::Icon::Copy, l10n->copiedToClipboard()), &QAbstractButton::clicked, this,
          &LocalDetailScreen::_copyAll);
  connect(bar->addAction(ui::Icon::Delete, l10n->deleteFromThisPhone()), &QAbstractButton::clicked, this,
          [this] { spawn(_delete()); });
  // The banner spans the page under the bar; the tabs sit in the column.
  frame.outer->insertWidget(1, _banner());
  // The tab builders read _state and look up speaker names through it, so they rely on the member
  // initialiser having filled it.
  _tabs = new ui::Tabs;
  _tabs->addTab(_minutesTab(), l10n->tabMinutes());
  _tabs->addTab(_transcriptTab(), l10n->tabTranscript());
  frame.body->addWidget(_tabs);
}

QString LocalDetailScreen::_title() const {
  // The fallback stands in for an absent title only; a title that is present but empty would be
  // used as it is.
  return _state.meeting.title.value_or(AppLocalizations::of(this)->meetingFallbackTitle());
}

std::optional<QString> LocalDetailScreen::_dateLabel() const {
  return formatLocalDate(_state.meeting.startedAt, QStringLiteral("EEE d MMM, h:mm a"),
                         AppLocalizations::of(this)->localeName);
}

QString LocalDetailScreen::_speaker(const QString& label) const { return _state.meeting.speakerName(label); }

QWidget* LocalDetailScreen::_banner() {
  auto* banner = new ui::Card(ui::Card::Variant::Filled);
  // Square corners, because the banner runs from edge to edge under the bar.
  banner->setRadius(0);
  banner->setColor(ui::withAlpha(ui::Theme::scheme().accent(), 0.08));
  auto* row = new QHBoxLayout;
  banner->contentLayout()->setContentsMargins(m::symmetric(m::cardPadding, m::cardPaddingV));
  banner->contentLayout()->addLayout(row);
  row->setSpacing(m::textGap);
  auto* icon = new QLabel;
  icon->setPixmap(ui::icon(ui::Icon::CloudOff, ui::Theme::scheme().accent(), 20).pixmap(20, 20));
  row->addWidget(icon, 0, Qt::AlignTop);
  QLabel* text = ui::label(AppLocalizations::of(this)->localMeetingBanner(), ui::TextStyle::BodySmall);
  text->setWordWrap(true);
  row->addWidget(text, 1);
  return banner;
}

QWidget* LocalDetailScreen::_minutesTab() {
  const auto l10n = AppLocalizations::of(this);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(m::sides(m::pagePadding, kPageTopTall, m::pageEnd));
  column->setSpacing(m::itemGap);
  const auto plain = [](const QString& text, ui::TextStyle style) {
    QLabel* l = ui::label(text, style);
    l->setWordWrap(true);
    // Meeting texts are shown literally: with Qt's automatic format, a text that looks like HTML
    // would be rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  // Without a date the row is omitted altogether, so the column opens with the summary or the
  // first section.
  if (const auto date = _dateLabel()) {
    QLabel* l = plain(*date, ui::TextStyle::BodySmall);
    ui::setTextColor(l, ui::ColorRole::OnSurfaceVariant);
    column->addWidget(l);
  }
  const qv::Minutes minutes = _minutes();
  // Only a text summary is shown here, and an action item shows a bare text item and an owner or
  // due date given as a number as the text they were stored as.
  const QString summary = qv::summaryIfText(minutes).value_or(QString()).trimmed();
  if (!summary.isEmpty()) column->addWidget(plain(summary, ui::TextStyle::BodyMedium));
  const auto speaker = [this](const QString& label) { return _speaker(label); };
  QStringList actionItems;
  for (const qv::StoredActionItem& item : qv::storedActionItems(minutes))
    actionItems << localActionItemText(item, speaker);
  // These four lists must stay in the order of kSections without its first entry. At i = 0 the key
  // points take kSections[1], and at i = 3 the follow-ups take kSections[4]; a list added on one
  // side only would shift the headings or read past the end.
  const QList<QStringList> sections = {minutes.keyPoints, minutes.decisions, actionItems, minutes.followUps};
  for (qsizetype i = 0; i < sections.size(); ++i) {
    const QStringList& items = sections[i];
    // An empty section gets neither a heading nor its extra spacing.
    if (items.isEmpty()) continue;
    column->addSpacing(m::itemGap);
    QLabel* heading = plain(whatsappSectionLabel(*l10n, kSections[i + 1]), ui::TextStyle::TitleSmall);
    ui::setTextStyle(heading, ui::TextStyle::TitleSmall, m::bold);
    column->addWidget(heading);
    for (const QString& text : items) {
      auto* row = new QHBoxLayout;
      row->setSpacing(m::itemGap);
      // The bullet is a label of its own, so the wrapped lines of an item align under its first
      // word and selecting the item leaves the bullet out.
      row->addWidget(plain(QStringLiteral("•"), ui::TextStyle::BodyMedium), 0, Qt::AlignTop);
      row->addWidget(plain(text, ui::TextStyle::BodyMedium), 1);
      column->addLayout(row);
    }
  }
  // Takes up the spare height, so short minutes stay at the top instead of being spread over the
  // page.
  column->addStretch(1);
  return ui::centredScroll(body, m::readingColumn);
}

QWidget* LocalDetailScreen::_transcriptTab() {
  const QList<qv::Segment>& segments = _segments();
  // With no segments the tab holds just a centred word, and _transcript is not assigned; code that
  // uses the list has to allow for that.
  if (segments.isEmpty()) {
    QLabel* word = ui::label(AppLocalizations::of(this)->tabTranscript(), ui::TextStyle::BodyMedium);
    word->setAlignment(Qt::AlignCenter);
    ui::setTextColor(word, ui::ColorRole::OnSurfaceVariant);
    return word;
  }
  _transcript = new QListView;
  _transcript->setFrameShape(QFrame::NoFrame);
  _transcript->setAccessibleName(AppLocalizations::of(this)->tabTranscript());
  // A long segment can be taller than the view; scrolling by whole items would jump over parts of
  // it.
  _transcript->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _transcript->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Row heights depend on the width through sizeHint, so the rows have to be laid out again
  // whenever the view is resized.
  _transcript->setResizeMode(QListView::Adjust);
  // Rows are laid out in batches with events handled in between, so a long transcript does not
  // hold up the page.
  _transcript->setLayoutMode(QListView::Batched);
  _transcript->setWordWrap(true);
  _transcript->setSelectionMode(QAbstractItemView::NoSelection);
  // A view takes ownership of neither its model nor its delegate, so both get the view as parent
  // and go with it. The model's callback captures this page, which must therefore outlive the
  // list.
  _transcript->setModel(new SegmentModel(
      segments, [this](const QString& l) { return _speaker(l); }, _transcript));
  _transcript->setItemDelegate(new SegmentDelegate(_transcript));
  return _transcript;
}

QString LocalDetailScreen::_minutesText(const QSet<QString>& sections) const {
  // The shared text is made from the stored maps, speaker names included, as every shared text is.
  return formatMinutesWhatsapp(_dateLabel(), _minutes().raw, sections, _state.meeting.speakerNamesAsSent(), _title());
}

BoundTask<> LocalDetailScreen::_shareText() {
  const auto l10n = AppLocalizations::of(this);
  // Held by shared pointer because the boxes' handlers and this coroutine both use the set, and it
  // has to last across the wait for the sheet. Only the summary is ticked at first.
  auto chosen = std::make_shared<QSet<QString>>(QSet<QString>{QStringLiteral("summary")});
  auto* sheet = new ui::ResultSheet<bool>(this);
  sheet->setShowDragHandle(true);
  auto* content = new ui::SheetScaffold(l10n->shareAsText());
  for (const QString& key : kSections) {
    auto* box = new QCheckBox(ui::literalText(whatsappSectionLabel(*l10n, key)));
    box->setChecked(chosen->contains(key));
    connect(box, &QCheckBox::toggled, content, [chosen, key](bool on) {
      if (on)
        chosen->insert(key);
      else
        chosen->remove(key);
    });
    content->addWidget(box);
  }
  auto* go = new ui::Button(l10n->shareAsText(), ui::Button::Variant::Filled);
  connect(go, &ui::Button::clicked, sheet, [sheet] { sheet->done(true); });
  content->addWidget(go);
  sheet->setContent(content);
  const std::optional<bool> answer = co_await sheet->exec();
  // Covers both a dismissed sheet (no value) and false; only the button's true goes on.
  if (answer != true) co_return;
  // The text is built after the sheet has closed, so it reflects the boxes as they were last left.
  ShareRequest request{_minutesText(*chosen), {}, l10n->minutesSubject(isolate(_title()))};
  co_await Routes::of(this).share(this, std::move(request));
}

void LocalDetailScreen::_copyAll() {
  // Copying asks nothing and takes all the sections, unlike sharing, which starts from the
  // summary.
  AppContext::of(this).share->copyText(outgoingText(_minutesText(QSet<QString>(kSections.begin(), kSections.end()))));
  ui::showMessage(this, AppLocalizations::of(this)->copiedToClipboard());
}

BoundTask<> LocalDetailScreen::_delete() {
  const auto l10n = AppLocalizations::of(this);
  const bool confirmed = co_await ui::confirm(this, l10n->localMeetingDeleteTitle(), l10n->localMeetingDeleteBody(),
                                              l10n->delete_(), l10n->cancel(), /*destructive=*/true);
  if (!confirmed) co_return;
  // A copy of the id, used for the local removal, the check after it and the request to the
  // service.
  const QString id = _state.meeting.id;
  LocalStore& store = *AppContext::of(this).localStore;
  store.remove(id);
  // Reading the record back is how a failed removal is noticed. This has to come before the
  // request, so that a failure here leaves both copies in place.
  if (store.read(id)) {
    // The record is still there: the view stays, and the service keeps its copy too.
    ui::showMessage(this, l10n->couldNotDeleteTryAgain());
    co_return;
  }
  // Best effort: the service may have erased its copy already.
  spawn([](Api& api, QString meetingId) -> QCoro::Task<> {
    try {
      co_await api.meetings().deleteMeeting(meetingId);
    } catch (const ApiError&) {}
  }(*AppContext::of(this).api, id));
  // Does not wait for the service's answer: with the local record gone the page closes at once,
  // and an ApiError from the request changes nothing here.
  finish(true);
}
