#include "features/self/self_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "api/api.h"
#include "core/async.h"
#include "features/self/self_links.h"
#include "features/self/self_prompt_sheet.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_actions_sheet.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "ui/kit.h"

namespace {

constexpr int kPollMs = 6000;
constexpr int kColumnWidth = 760;
const QString kTodos = QStringLiteral("todos");
const QString kTalks = QStringLiteral("talks");

QString str(const QJsonObject& item, const char* key) { return item.value(QLatin1String(key)).toString(); }

QLabel* iconLabel(ui::Icon icon, const QColor& color, int size = 24) {
  auto* label = new QLabel;
  label->setPixmap(ui::icon(icon, color, size).pixmap(size, size));
  return label;
}

}  // namespace

SelfScreen::SelfScreen(QWidget* parent) : Page(parent) {
  const auto texts = l10n(this);
  const ui::PageFrame frame = ui::pageFrame(this, texts->selfTitle(), backButtonTooltip(*texts), kColumnWidth);
  _bar = frame.bar;
  _body = frame.body;
  auto reload = [this]() -> QCoro::Task<> { co_await _load(); };

  // Before the first payload: a ring, or the failure text that a pull retries.
  _status = ui::label(QString(), ui::TextStyle::BodyLarge);
  _body->addWidget(ui::scrolledRefreshArea(ui::statusPage(_status), reload));

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 8, 16, 96);
  column->setSpacing(8);
  _search = new ui::TextField;
  _search->setLeadingIcon(ui::Icon::Search);
  _search->setPlaceholder(texts->searchSelfHint());
  _search->lineEdit()->setPlaceholderText(texts->searchSelfHint());
  _search->setAccessibleName(texts->searchSelfHint());
  _search->lineEdit()->setAccessibleName(texts->searchSelfHint());  // the edit is what the reader reaches
  connect(_search, &ui::TextField::textEdited, this, [this](const QString& text) {
    query = text.trimmed();
    refresh();
  });
  column->addWidget(_search);
  _chips = new ui::ChipRow(ui::ChipRow::Mode::Choice, /*scrolling=*/true);
  for (const QString& key : selfChipKeys()) _chips->addChip(selfSectionLabel(*texts, key), key);
  connect(_chips, &ui::ChipRow::chosen, this, [this](const QVariant& key) {
    section = key.toString();
    refresh();
  });
  column->addWidget(_chips);
  _list = new QWidget;
  auto* listColumn = new QVBoxLayout(_list);
  listColumn->setContentsMargins(0, 0, 0, 0);
  listColumn->setSpacing(0);
  column->addWidget(_list);
  column->addStretch();
  _body->addWidget(ui::scrolledRefreshArea(content, reload));

  _fab = new ui::Button(texts->talkToSelf(), ui::Button::Variant::Fab);
  _fab->setIcon(ui::Icon::Mic);
  _fab->setColors(ui::Theme::scheme().accent(), Qt::white);
  connect(_fab, &QAbstractButton::clicked, this, [this] { spawn(_record()); });
  ui::addFabRow(frame.outer, _fab);

  refresh();
  spawn(_load());
  spawn(reassertDailyPrompt());
}

bool SelfScreen::actionable(const SelfRef& item) const { return !settling.contains(str(*item, "meeting_id")); }

void SelfScreen::refresh() {
  const auto texts = l10n(this);
  _bar->clearActions();
  connect(_bar->addAction(ui::Icon::Add, texts->addWidget()), &QAbstractButton::clicked, this,
          [this] { showSelfWidgetPromo(this); });
  auto* sortButton = _bar->addAction(ui::Icon::ExpandMore, texts->sortTooltip());
  connect(sortButton, &QAbstractButton::clicked, this, [this, sortButton] { spawn(_pickSort(sortButton)); });
  connect(_bar->addAction(ui::Icon::Calendar, texts->dailyReminderTitle()), &QAbstractButton::clicked, this,
          [this] { spawn(openSelfPromptSheet(this)); });
  connect(_bar->addAction(showCompleted ? ui::Icon::Close : ui::Icon::CheckCircle,
                          showCompleted ? texts->hideCompleted() : texts->showCompleted()),
          &QAbstractButton::clicked, this, [this] {
            showCompleted = !showCompleted;
            refresh();
          });

  if (!selfData) {
    _body->setCurrentIndex(0);
    _status->setText(loadError.value_or(QString()));
    _status->setVisible(bool(loadError));
    _body->widget(0)->findChild<ui::ProgressRing*>()->setVisible(!loadError);
    return;
  }
  _body->setCurrentIndex(1);
  _chips->setSelectedValue(section);
  auto* column = qobject_cast<QVBoxLayout*>(_list->layout());
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const ui::Scheme& scheme = ui::Theme::scheme();
  if (selfShowsEmptyState(*selfData)) {
    column->addSpacing(48);
    column->addWidget(iconLabel(ui::Icon::SelfImprovement, scheme.accent(), 72), 0, Qt::AlignHCenter);
    auto* body = ui::label(texts->selfEmptyBody(), ui::TextStyle::BodyLarge);
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    return;
  }
  if (selfData->processing > 0) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    auto* ring = new ui::ProgressRing;
    ring->setDiameter(16);
    row->addWidget(ring);
    row->addWidget(
        ui::label(selfData->processing == 1 ? texts->oneNoteWritingUp() : texts->nNotesWritingUp(selfData->processing),
                  ui::TextStyle::BodyMedium),
        1);
    column->addWidget(line);
  }
  const QString chosenKind = chipKind(section);
  bool anyRow = false;
  for (const QString& kind : selfSectionKinds()) {
    const QList<SelfRef> rows = selfFiltered(*selfData, kind, query, sort);
    anyRow = anyRow || !rows.isEmpty();
    if (rows.isEmpty() || (!chosenKind.isEmpty() && chosenKind != kind)) continue;
    auto* header = ui::label(selfSectionLabel(*texts, selfChipKeys()[selfSectionKinds().indexOf(kind) + 1]).toUpper(),
                             ui::TextStyle::LabelSmall);
    ui::setTextColor(header, ui::ColorRole::Outline);
    header->setContentsMargins(8, 16, 8, 4);
    column->addWidget(header);
    _addRows(column, kind, rows);
  }
  if (!query.isEmpty() && !anyRow) {
    auto* none = ui::label(texts->nothingMatchesQuery(query), ui::TextStyle::BodyMedium);
    none->setAlignment(Qt::AlignCenter);
    none->setWordWrap(true);
    none->setContentsMargins(8, 24, 8, 8);
    column->addWidget(none);
  }
  auto* footer = new QWidget;
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(8, 24, 8, 8);
  footerRow->addStretch();
  footerRow->addWidget(iconLabel(ui::Icon::Info, scheme.outline(), 16));
  auto* footerText = ui::label(texts->selfPrivateFooter(), ui::TextStyle::BodySmall);
  ui::setTextColor(footerText, ui::ColorRole::Outline);
  footerText->setWordWrap(true);
  footerRow->addWidget(footerText);
  footerRow->addStretch();
  column->addWidget(footer);
}

void SelfScreen::_addRows(QVBoxLayout* column, const QString& kind, const QList<SelfRef>& rows) {
  const auto texts = l10n(this);
  const ui::Scheme& scheme = ui::Theme::scheme();
  const QDateTime now = clock();
  for (const SelfRef& item : rows) {
    const bool todo = kind == kTodos, talk = kind == kTalks;
    const bool done = item->value(QStringLiteral("done")).toBool();
    if (todo && done && !showCompleted) continue;
    auto* row = new ui::Card(ui::Card::Variant::Filled);
    row->setColor(Qt::transparent);
    row->setClickable(true);
    row->setFocusPolicy(Qt::StrongFocus);
    row->setEnabled(talk || actionable(item));
    row->contentLayout()->setContentsMargins(8, 6, 4, 6);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    QString title, subtitle;
    if (talk) {
      title = item->value(QStringLiteral("title")).isString() ? str(*item, "title") : texts->selfNoteFallback();
      QStringList parts;
      if (const auto at = parseInstant(str(*item, "started_at"));
          at && item->value(QStringLiteral("started_at")).isString())
        parts << formatDatePattern(QStringLiteral("EEE d MMM, h:mm a"), at->toLocalTime(), texts->localeName);
      if (!str(*item, "summary").isEmpty()) parts << str(*item, "summary");
      subtitle = parts.join(QStringLiteral(" — "));
      // A round accent badge with a microphone.
      QPixmap disc(72, 72);
      disc.setDevicePixelRatio(2);
      disc.fill(Qt::transparent);
      QPainter painter(&disc);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(scheme.accent());
      painter.drawEllipse(QRectF(0, 0, 36, 36));
      ui::paintIcon(painter, ui::Icon::Mic, QRectF(8, 8, 20, 20), Qt::white);
      painter.end();
      auto* badge = new QLabel;
      badge->setPixmap(disc);
      line->addWidget(badge);
    } else {
      title = selfItemText(kind, *item);
      if (todo) {
        auto* box = new ui::IconButton(done ? ui::Icon::CheckCircle : ui::Icon::Circle, title);
        box->setIconColor(done ? scheme.accent() : scheme.onSurfaceVariant());
        connect(box, &QAbstractButton::clicked, this, [this, item] { spawn(_toggleTodo(item)); });
        line->addWidget(box);
        const DueInfo due = taskDue(*item, now);
        subtitle = due.label.value_or(QString());
      } else {
        const ui::Icon icon = kind == QLatin1String("reminders") ? ui::Icon::Bookmark
                              : kind == QLatin1String("ideas")   ? ui::Icon::Star
                                                                 : ui::Icon::CheckCircle;
        line->addWidget(iconLabel(icon, scheme.accent()));
      }
    }
    auto* texts2 = new QVBoxLayout;
    texts2->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    if (item->value(QStringLiteral("pinned")).toBool())
      titleRow->addWidget(iconLabel(ui::Icon::Pin, scheme.outline(), 18));
    auto* head = ui::label(title, ui::TextStyle::BodyLarge);
    head->setWordWrap(true);
    if (todo && done) {
      QFont struck = head->font();
      struck.setStrikeOut(true);
      head->setFont(struck);
      ui::setTextColor(head, ui::ColorRole::Outline);
    }
    titleRow->addWidget(head, 1);
    texts2->addLayout(titleRow);
    if (!subtitle.isEmpty()) {
      auto* sub = ui::label(subtitle, ui::TextStyle::BodyMedium);
      sub->setWordWrap(true);
      sub->setMaximumHeight(sub->fontMetrics().lineSpacing() * 2 + 2);
      ui::setTextColor(sub,
                       todo && taskDue(*item, now).overdue ? ui::ColorRole::Error : ui::ColorRole::OnSurfaceVariant);
      texts2->addWidget(sub);
    }
    line->addLayout(texts2, 1);
    if (todo || kind == QLatin1String("reminders")) {
      auto* remind = new ui::IconButton(ui::Icon::Bookmark, texts->remindMe());
      const QString key = todo ? selfTodoReminderKey(*item) : selfReminderKey(*item);
      connect(remind, &QAbstractButton::clicked, this, [this, key] { spawn(_remindMe(key)); });
      line->addWidget(remind);
    }
    row->contentLayout()->addLayout(line);
    row->setAccessibleName(title);
    row->setAccessibleDescription(subtitle);
    const QString meetingId = str(*item, talk ? "id" : "meeting_id");
    connect(row, &ui::Card::clicked, this, [this, meetingId] { spawn(_openNote(meetingId)); });
    if (!talk) {
      // The menu opens from a right click or the menu key; Delete removes the item at once.
      row->setObjectName(selfRowKey(kind, *item));
      row->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(row, &QWidget::customContextMenuRequested, this, [this, kind, item] { spawn(_itemMenu(kind, item)); });
      auto* remove = new QShortcut(QKeySequence::Delete, row, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
      connect(remove, &QShortcut::activated, this, [this, kind, item] { spawn(_deleteItem(kind, item)); });
    }
    column->addWidget(row);
  }
}

QCoro::Task<> SelfScreen::_load() {
  QPointer self = this;
  std::optional<QJsonObject> answer;
  try {
    answer = co_await Api::instance().getSelf();
  } catch (...) {}
  if (!mounted(self)) co_return;
  if (!answer) {
    loadError = l10n(this)->selfCouldNotLoadPull();
    refresh();
    co_return;
  }
  selfData = SelfSpace::fromJson(*answer);
  loadError.reset();
  refresh();
  _managePoll();
}

void SelfScreen::_managePoll() {
  if (!selfData || selfData->processing < 1) {
    delete pollTimer;
    return;
  }
  if (pollTimer) return;
  pollTimer = new QTimer(this);
  pollTimer->setObjectName(QStringLiteral("selfPoll"));
  pollTimer->setInterval(kPollMs);
  connect(pollTimer, &QTimer::timeout, this, [this] { spawn(_load()); });
  pollTimer->start();
}

QCoro::Task<> SelfScreen::_openNote(QString meetingId) {
  QPointer self = this;
  co_await openNotePage(Navigator::of(this), meetingId);
  if (mounted(self)) co_await _load();
}

QCoro::Task<> SelfScreen::_itemMenu(QString kind, SelfRef item) {
  QPointer self = this;
  if (!actionable(item)) co_return;
  const auto texts = l10n(this);
  const bool pinned = item->value(QStringLiteral("pinned")).toBool();
  QList<ui::SheetAction> actions{
      {ui::Icon::Pin, pinned ? texts->unpin() : texts->pinToTop(), {}, QStringLiteral("pin")}};
  if (kind == QLatin1String("ideas"))
    actions << ui::SheetAction{ui::Icon::Star, texts->relatedIdeas(), {}, QStringLiteral("related")};
  actions << ui::SheetAction{ui::Icon::Edit, texts->editTitle(), {}, QStringLiteral("edit")};
  actions << ui::SheetAction{
      ui::Icon::Delete, texts->delete_(), {}, QStringLiteral("delete"), ui::SheetAction::Tone::Destructive};
  const auto chosen = co_await openActionSheet(this, QString(), actions);
  if (!chosen || !mounted(self)) co_return;
  if (*chosen == QLatin1String("pin")) co_await _togglePin(kind, item);
  if (*chosen == QLatin1String("related")) co_await _showRelated(item);
  if (*chosen == QLatin1String("edit")) co_await _editItem(kind, item);
  if (*chosen == QLatin1String("delete")) co_await _deleteItem(kind, item);
}

QCoro::Task<> SelfScreen::_togglePin(QString kind, SelfRef item) {
  QPointer self = this;
  if (!actionable(item)) co_return;
  const bool on = !item->value(QStringLiteral("pinned")).toBool();
  (*item)[QStringLiteral("pinned")] = on;
  refresh();
  bool failed = false;
  try {
    co_await Api::instance().setSelfPin(str(*item, "meeting_id"), selfKindToMinutesList(kind), itemIndex(*item),
                                        selfItemText(kind, *item), on);
  } catch (...) { failed = true; }
  if (!mounted(self)) co_return;
  if (failed) {
    (*item)[QStringLiteral("pinned")] = !on;
    refresh();
    ui::showMessage(this, l10n(this)->couldNotPin());
    co_return;
  }
  co_await _load();
}

QCoro::Task<> SelfScreen::_editItem(QString kind, SelfRef item) {
  QPointer self = this;
  if (!actionable(item)) co_return;
  const auto texts = l10n(this);
  const QString text = selfItemText(kind, *item);
  auto* dialog = new ui::ResultDialog<QString>(this);
  dialog->setTitle(texts->editTitle());
  auto* field = new QPlainTextEdit(text);
  field->setAccessibleName(texts->editTitle());
  field->setTabChangesFocus(true);
  dialog->setContent(field);
  dialog->addCancelButton(texts->cancel());
  // The field goes with the dialog: its text is read when the dialog closes, never later.
  ui::Button* save = dialog->appendButton(texts->save(), ui::Button::Variant::Filled);
  connect(save, &ui::Button::clicked, dialog, [dialog, field] { dialog->done(field->toPlainText()); });
  dialog->setInitialFocus(field);
  const std::optional<QString> typed = co_await dialog->exec();
  if (!mounted(self) || !typed) co_return;
  const QString trimmed = typed->trimmed();
  if (trimmed.isEmpty() || trimmed == text) co_return;
  bool failed = false;
  try {
    co_await Api::instance().updateMinutesItem(str(*item, "meeting_id"), selfKindToMinutesList(kind), itemIndex(*item),
                                               trimmed);
  } catch (...) { failed = true; }
  if (!mounted(self)) co_return;
  if (failed) ui::showMessage(this, texts->couldNotSaveTryAgain());
  co_await _load();
}

QCoro::Task<> SelfScreen::_deleteItem(QString kind, SelfRef item) {
  QPointer self = this;
  if (!selfData || !actionable(item)) co_return;
  const QString meetingId = str(*item, "meeting_id");
  selfData->lists[kind].removeAll(item);
  settling.insert(meetingId);
  refresh();
  bool failed = false;
  try {
    co_await Api::instance().updateMinutesItem(meetingId, selfKindToMinutesList(kind), itemIndex(*item), std::nullopt,
                                               true);
  } catch (...) { failed = true; }
  if (!mounted(self)) co_return;
  if (failed) ui::showMessage(this, l10n(this)->couldNotDeleteTryAgain());
  co_await _load();
  if (!mounted(self)) co_return;
  settling.remove(meetingId);
  refresh();
}

QCoro::Task<> SelfScreen::_toggleTodo(SelfRef item) {
  QPointer self = this;
  if (!actionable(item)) co_return;
  const bool done = !item->value(QStringLiteral("done")).toBool();
  (*item)[QStringLiteral("done")] = done;
  refresh();
  try {
    co_await Api::instance().setTaskDone(str(*item, "meeting_id"), itemIndex(*item), done);
  } catch (...) {
    if (mounted(self)) {
      (*item)[QStringLiteral("done")] = !done;
      refresh();
    }
  }
}

QCoro::Task<> SelfScreen::_showRelated(SelfRef item) {
  QPointer self = this;
  if (!selfData) co_return;
  const auto texts = l10n(this);
  QList<QJsonObject> ideas;
  for (const SelfRef& idea : selfData->list(QStringLiteral("ideas"))) ideas << *idea;
  const QList<QJsonObject> related = relatedIdeasOf(ideas, *item);
  QList<ui::SheetAction> rows;
  for (const QJsonObject& idea : related)
    rows << ui::SheetAction{ui::Icon::Star, str(idea, "text"), {}, str(idea, "meeting_id")};
  if (rows.isEmpty()) rows << ui::SheetAction{ui::Icon::Info, texts->nothingRelatedYet(), {}, QString()};
  const auto chosen = co_await openActionSheet(this, texts->relatedIdeas(), rows);
  if (!chosen || chosen->isEmpty() || !mounted(self)) co_return;
  co_await _openNote(*chosen);
}

QCoro::Task<> SelfScreen::_remindMe(QString key) { co_await openReminderSheet(this, key, clock); }

QCoro::Task<> SelfScreen::_record() {
  QPointer self = this;
  const bool recorded = co_await recordSelfNote(Navigator::of(this));
  if (recorded && mounted(self)) spawn(_load());
}

QCoro::Task<> SelfScreen::_pickSort(QWidget* anchor) {
  QPointer self = this;
  const auto chosen = co_await openSortMenu(anchor, sort);
  if (!chosen || !mounted(self)) co_return;
  sort = *chosen;
  refresh();
}

QCoro::Task<> openSelfScreen(Navigator* navigator) { co_await navigator->push(new SelfScreen); }
