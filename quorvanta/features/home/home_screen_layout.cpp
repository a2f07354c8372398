#include "features/home/home_screen.h"

// The home screen's widgets: built once, brought up to date from the state by refresh().

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/folder_chips.h"
#include "features/home/home_cards.h"
#include "features/home/meeting_list_view.h"
#include "features/recording/recording_screen.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

namespace {

constexpr int kFabGap = 12;       // the floating buttons of a row
constexpr int kLogoSize = 36;     // the logo in home's bar
constexpr int kLogoRadius = 9;    // the logo's corners
constexpr int kRingSizeBar = 20;  // a ring in home's bar or on a floating button

// Tab reads the chip row where it is shown: after the card above it (a tip, the sign-in card) and
// before the list's rows. Its controls go between the last control before the list that is not
// one of them and the list.
void chipsBeforeList(QWidget* chips, QWidget* list) {
  const auto stop = [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); };
  QList<QWidget*> controls;  // in the order Tab reaches them now
  QWidget* window = list->window();
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (chips->isAncestorOf(w) && stop(w)) controls << w;
  if (controls.isEmpty()) return;
  QWidget* before = list->previousInFocusChain();
  while (before && before != list && (!stop(before) || chips->isAncestorOf(before)))
    before = before->previousInFocusChain();
  if (!before || before == list) return;
  for (QWidget* control : controls) {
    QWidget::setTabOrder(before, control);
    before = control;
  }
  QWidget::setTabOrder(before, list);
}

}  // namespace

// ---- layout --------------------------------------------------------------------------------

void HomeScreen::_build() {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::noMargins);
  column->setSpacing(m::none);
  _buildBars();
  column->addWidget(_bar);
  column->addWidget(_selectionBar);
  _bannerSlot = new QVBoxLayout;
  _bannerSlot->setContentsMargins(m::noMargins);
  column->addLayout(_bannerSlot);
  // The chip row is a row of the list (below the cards, above the drafts) and scrolls with it.
  // The list's row holds an empty widget of the row's height; the chips themselves lie over it,
  // clipped to the list's view, so that they stay in the screen's accessibility tree and focus
  // chain (an item view lists its cells there, not the widgets on its rows).
  _chipsFrame = new QWidget(this);
  _chipsFrame->hide();
  _chips = folderChipsFor(_folders);
  _chips->setParent(_chipsFrame);

  _bodyStack = new QStackedWidget;
  _spinnerPage = new QWidget;
  auto* spinnerColumn = new QVBoxLayout(_spinnerPage);
  auto* ring = new ui::ProgressRing;
  ring->setDiameter(28);
  spinnerColumn->addWidget(ring, 0, Qt::AlignCenter);
  _bodyStack->addWidget(_spinnerPage);

  _list = new HomeMeetingList;
  _list->setAccessibleName(l10n(this)->groupMeetings());
  _model = new MeetingListModel(this);
  _list->setListModel(_model);
  connect(_list, &HomeMeetingList::rowTapped, this, [this](int row) { spawn(_openRow(row)); });
  connect(_list, &HomeMeetingList::rowLongPressed, this, [this](int index) {
    const HomeRow* row = _model->rowAt(index);
    if (row && row->kind() == HomeRowKind::Meeting) _selection->toggle(row->id());
  });
  connect(_list, &HomeMeetingList::rowRangeSelected, this,
          [this](int index) { _selection->selectRange(_model->rows(), index); });
  connect(_list, &HomeMeetingList::suggestionAccepted, this, [this](int index) {
    const HomeRow* row = _model->rowAt(index);
    if (const MeetingRow* meeting = row ? row->as<MeetingRow>() : nullptr)
      spawn(_acceptFolderSuggestion(meeting->meeting));
  });
  connect(_list, &HomeMeetingList::suggestionDismissed, this, [this](int index) {
    const HomeRow* row = _model->rowAt(index);
    if (const MeetingRow* meeting = row ? row->as<MeetingRow>() : nullptr)
      spawn(_dismissFolderSuggestion(meeting->meeting));
  });
  connect(_list, &HomeMeetingList::deleteRequested, this, [this](int index) {
    const HomeRow* row = _model->rowAt(index);
    if (row && row->kind() == HomeRowKind::Draft) spawn(_drafts->remove(row->id()));
  });
  _refreshArea = new ui::RefreshArea(_list);
  _refreshArea->setOnRefresh([this] { return load(false); });
  _bodyStack->addWidget(_refreshArea);
  column->addWidget(_bodyStack, 1);
  _list->installEventFilter(this);
  _list->viewport()->installEventFilter(this);

  _buildFloatingButtons();
  installEventFilter(this);  // a message bar takes a strip at the bottom: the buttons move up
}

void HomeScreen::_buildBars() {
  auto t = l10n(this);
  _bar = new ui::AppBar;
  auto* logo = new QLabel;
  logo->setPixmap(ui::appLogoPixmap(kLogoSize, kLogoRadius));
  logo->setAccessibleName(QStringLiteral("Quorvanta"));
  _bar->setTitleWidget(logo);
  _searchAction = _bar->addAction(ui::Icon::Search, t->searchEverything());
  connect(_searchAction, &ui::IconButton::clicked, this, [this] { spawn(_openSearch()); });
  _askAction = _bar->addAction(ui::Icon::Chat, t->askYourMeetings());
  connect(_askAction, &ui::IconButton::clicked, this, [this] { spawn(_openAsk()); });
  _tasksAction = _bar->addAction(ui::Icon::Checklist, t->tasksFromAllMeetings());
  connect(_tasksAction, &ui::IconButton::clicked, this, [this] { spawn(_openTasks()); });
  _bar->addMenuEntry(ui::Icon::Groups, t->menuTeams(), MenuEntry::Teams);
  _bar->addMenuEntry(ui::Icon::Person, t->menuPeople(), MenuEntry::People);
  _bar->addMenuEntry(ui::Icon::Info, t->menuStats(), MenuEntry::Stats);
  _bar->addMenuEntry(ui::Icon::Settings, t->menuSettings(), MenuEntry::Settings);
  _bar->setMenuTooltip(t->more());
  _bar->onMenuChosen<MenuEntry>(this, [this](MenuEntry entry) { spawn(_openMenu(entry)); });

  _selectionBar = new ui::AppBar;
  connect(_selectionBar->setLeading(ui::Icon::Close, t->cancelSelection()), &ui::IconButton::clicked, _selection,
          &HomeSelection::clear);
  _exportRing = new ui::ProgressRing;
  _exportRing->setDiameter(kRingSizeBar);
  _selectionBar->addWidget(_exportRing);
  _exportAction = _selectionBar->addAction(ui::Icon::Document, t->exportPdfs());
  connect(_exportAction, &ui::IconButton::clicked, this, [this] { spawn(_selection->exportSelected()); });
  connect(_selectionBar->addAction(ui::Icon::Folder, t->moveToFolder()), &ui::IconButton::clicked, this,
          [this] { spawn(_selection->moveSelected(_folders->list())); });
  connect(_selectionBar->addAction(ui::Icon::Delete, t->delete_()), &ui::IconButton::clicked, this,
          [this] { spawn(_selection->deleteSelected()); });
}

void HomeScreen::_buildFloatingButtons() {
  auto t = l10n(this);
  const ui::Scheme& s = ui::Theme::scheme();
  _fabs = new QWidget(this);
  auto* row = new QHBoxLayout(_fabs);
  row->setContentsMargins(m::noMargins);
  row->setSpacing(kFabGap);

  _importButton = new ui::IconButton(ui::Icon::AudioFile, t->importARecording());
  _importButton->setVariant(ui::IconButton::Variant::Surface);
  _importButton->setIconColor(s.accent());
  _importButton->setDiameter(56);
  _importRing = new ui::ProgressRing(_importButton);
  _importRing->setDiameter(kRingSizeBar);
  _importRing->move((56 - kRingSizeBar) / 2, (56 - kRingSizeBar) / 2);
  connect(_importButton, &ui::IconButton::clicked, this, [this] { spawn(_imports->importFiles()); });

  _recordButton = new ui::Button(t->recordMeeting(), ui::Button::Variant::Fab);
  _recordButton->setIcon(ui::Icon::Mic);
  _recordButton->setAccent(true);
  _recordButton->setTextWeight(m::bold);
  connect(_recordButton, &ui::Button::clicked, this, [this] { spawn(record()); });

  _selfButton = new ui::IconButton(ui::Icon::SelfImprovement, t->selfFabTooltip());
  _selfButton->setVariant(ui::IconButton::Variant::Surface);
  _selfButton->setIconColor(s.accent());
  _selfButton->setDiameter(56);
  connect(_selfButton, &ui::IconButton::clicked, this, [this] { spawn(_openSelf()); });

  row->addWidget(_importButton);
  row->addWidget(_recordButton);
  row->addWidget(_selfButton);
  setTabOrder(_importButton, _recordButton);
  setTabOrder(_recordButton, _selfButton);
}

void HomeScreen::_placeFloatingButtons() {
  _fabs->adjustSize();
  const QSize size = _fabs->sizeHint();
  const QRect free = contentsRect();
  _fabs->setGeometry(free.left() + (free.width() - size.width()) / 2, free.bottom() + 1 - size.height() - m::fabMargin,
                     size.width(), size.height());
  _fabs->raise();
}

void HomeScreen::_placeChips() {
  QWidget* view = _list->viewport();
  const bool shown = _chipsSlot && _chipsSlot->isVisibleTo(this) && view->isVisibleTo(this);
  const QRect row = shown ? QRect(_chipsSlot->mapTo(this, QPoint(0, 0)), _chipsSlot->size()) : QRect();
  const QRect inView = row & QRect(view->mapTo(this, QPoint(0, 0)), view->size());
  if (inView.isEmpty()) {
    _chipsFrame->hide();
    return;
  }
  _chipsFrame->setGeometry(inView);
  _chips->setGeometry(QRect(row.topLeft() - inView.topLeft(), row.size()));
  _chips->show();
  _chipsFrame->show();
  _chipsFrame->raise();
  _fabs->raise();
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == this && event->type() == QEvent::ContentsRectChange) _placeFloatingButtons();
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched == _chipsSlot || watched == _list || watched == _list->viewport()) _placeChips();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _placeFloatingButtons();
  _placeChips();
}

void HomeScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !_selection->isEmpty()) {
    _selection->clear();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HomeScreen::_syncBanner() {
  const bool normal = _state.selected.isEmpty();
  if (!normal && _banner) {
    delete _banner;  // leaving selection mode makes a new strip (and a new update check)
  } else if (normal && !_banner && _state.bannerDue) {
    // The strip lives in this screen: its Record never outlives it.
    _banner = _services.desktopBanner([this] { spawn(_recordFromBanner()); });
    if (_banner) _bannerSlot->addWidget(_banner);
  }
}

QWidget* HomeScreen::_rowWidget(const HomeRow& row) {
  // A card is a row of this screen's list and goes with it, so its presses find the screen there.
  // Dismissing it is queued: the card is replaced by the refresh that follows.
  if (row.kind() == HomeRowKind::SignInCard) {
    return new SignInCard(
        [this] { spawn(_signInFromCard()); },
        [this] { QMetaObject::invokeMethod(this, &HomeScreen::_dismissSignInNudge, Qt::QueuedConnection); });
  }
  const qv::HomeTip& tip = std::get<TipCardRow>(row.data).tip;
  std::function<void()> open;
  if (!tip.route.isEmpty()) open = [this] { spawn(_openTip()); };
  return new TipCard(tip, std::move(open),
                     [this] { QMetaObject::invokeMethod(this, &HomeScreen::_nextTip, Qt::QueuedConnection); });
}

void HomeScreen::_rebuildRows() {
  auto t = l10n(this);
  const ListDateFormat dates(interfaceLocale());
  // Const: the model shares these rows, and a write access here would copy every one of them.
  const QList<HomeRow> rows = homeRows(_state, *t, dates);
  const int scroll = _list->verticalScrollBar()->value();
  const QList<HomeRow> previous = _model->rows();
  const bool sameShape = rows.size() == previous.size() &&
                         std::equal(rows.begin(), rows.end(), previous.begin(),
                                    [](const HomeRow& a, const HomeRow& b) { return a.kind() == b.kind(); });
  const auto cardKey = [this](const HomeRow& row) {
    const TipCardRow* tip = row.as<TipCardRow>();
    return tip ? QStringLiteral("tip-%1-%2").arg(tip->tip.id).arg(_state.tipSkip) : QStringLiteral("signin");
  };
  if (!sameShape) _state.cardKeys.clear();
  _model->setRows(rows, sameShape);
  bool spinning = false;
  for (int i = 0; i < rows.size(); ++i) {
    spinning |= turnsRing(rows[i]);
    if (rows[i].kind() == HomeRowKind::Chips) {
      if (_chipsSlot && _list->indexWidget(_model->index(i)) == _chipsSlot) continue;
      auto* slot = new QWidget;
      auto* height = new QVBoxLayout(slot);
      height->setContentsMargins(m::noMargins);
      height->addSpacing(m::chipRowHeight);
      slot->installEventFilter(this);
      _chipsSlot = slot;
      _list->setRowWidget(i, slot);
      continue;
    }
    if (rows[i].kind() != HomeRowKind::SignInCard && rows[i].kind() != HomeRowKind::TipCard) continue;
    const QString key = cardKey(rows[i]);
    if (sameShape && _state.cardKeys.value(i) == key && _list->indexWidget(_model->index(i))) continue;
    _list->setRowWidget(i, _rowWidget(rows[i]));
    _state.cardKeys.insert(i, key);
  }
  _list->setSpinning(spinning);
  _list->relayoutRows();
  _placeChips();
  chipsBeforeList(_chipsFrame, _list);
  if (!sameShape) {
    QTimer::singleShot(0, _list, [list = _list, scroll] { list->verticalScrollBar()->setValue(scroll); });
  }
}

void HomeScreen::refresh() {
  auto t = l10n(this);
  // The drafts' rows show what the drafts hold.
  _state.drafts = _drafts->drafts();
  _state.draftRefusals = _drafts->refusals();
  _state.draftOwners = _drafts->owners();
  _state.draftTitles = _drafts->titles();
  _state.draftsAsking = _drafts->asking();
  _state.draftProgress = _drafts->progress();
  _state.saving = _recording->recoveries().recordings();
  _state.unfinished = _recording->recoveries().unfinished();
  // The selection, the folders and the filter are what their helpers hold.
  _state.selected = _selection->ids();
  _state.folders = _folders->list();
  _state.filter = _folders->filter();
  const bool selecting = !_state.selected.isEmpty();
  _bar->setVisible(!selecting);
  _selectionBar->setVisible(selecting);
  if (selecting) _selectionBar->setTitle(t->nSelected(int(_state.selected.size())));
  _tasksAction->setVisible(_state.showTasks);
  _exportAction->setVisible(!_selection->exporting());
  _exportRing->setVisible(_selection->exporting());
  _syncBanner();

  _fabs->setVisible(!selecting);
  _importButton->setEnabled(!_imports->importing());
  _importButton->setIcon(_imports->importing() ? ui::Icon::None : ui::Icon::AudioFile);
  _importRing->setVisible(_imports->importing());
  _importRing->setValue(_imports->progress());

  const HomeBody body = homeBody(_state);
  _chips->setState(_state.folders, _state.filter);
  _bodyStack->setCurrentWidget(body == HomeBody::Spinner ? _spinnerPage : static_cast<QWidget*>(_refreshArea));
  _rebuildRows();
  // A failed load's text asks for a pull; a button under it retries as well.
  const bool failed = !_state.meetings && _state.loadError;
  _refreshArea->offerRetry(failed ? t->retryAction() : QString(), [list = _list, area = _refreshArea]() -> QRect {
    const MeetingListModel* rows = list->listModel();
    for (int i = 0; rows && i < rows->rowCount(); ++i)
      if (rows->rowAt(i)->kind() == HomeRowKind::ErrorView) {
        // The text is centred across the list, which fills the area.
        const QRect r = list->visualRect(rows->index(i));
        return QRect(0, list->viewport()->mapTo(area, QPoint(0, r.top())).y(), area->width(), r.height());
      }
    return {};
  });
  _placeFloatingButtons();
  _manageRefresh();
}
