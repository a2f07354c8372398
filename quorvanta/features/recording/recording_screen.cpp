#include "features/recording/recording_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

#include "api/api.h"
#include "core/async.h"
#include "features/recording/processing_options.h"
#include "l10n/l10n.h"
#include "platform/folders.h"
#include "platform/kestrune.h"
#include "platform/meeting_capture.h"
#include "platform/notifications.h"
#include "store/pref_keys.h"
#include "store/recording_journal.h"
#include "ui/kit.h"

bool recordingActive = false;
std::optional<QList<QJsonObject>> cachedTemplates;

namespace {

const QColor kAccent(0xFF4F46E5);
constexpr int kMaxLevels = 36;
QPointer<RecordingScreen> g_active;

// A segment name cut back to its base: a final "-p" with digits, then ".wav" or ".m4a".
QString segmentBase(const QString& path) {
  static const QRegularExpression ending(QStringLiteral("(-p\\d+)?\\.(?:m4a|wav)$"));
  QString base = path;
  const auto match = ending.match(base);
  if (match.hasMatch()) base.remove(match.capturedStart(), match.capturedLength());
  return base;
}

void deleteQuietly(const QString& path) { QFile::remove(path); }

QColor muted() { return ui::Theme::scheme()[ui::ColorRole::Outline]; }

}  // namespace

// The level circle: an accent disc with a microphone (or pause) symbol and a halo that follows
// the live level.
class LevelCircle : public QWidget {
 public:
  explicit LevelCircle(QWidget* parent = nullptr) : QWidget(parent), _halo(new QVariantAnimation(this)) {
    setFixedSize(200, 200);
    _halo->setDuration(200);
    connect(_halo, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      _shown = v.toDouble();
      update();
    });
  }
  void setLevel(double level) {
    level = std::clamp(level, 0.0, 1.0);
    if (std::abs(level - _target) < 1e-6) return;
    _target = level;
    _halo->stop();
    _halo->setStartValue(_shown);
    _halo->setEndValue(level);
    _halo->start();
  }
  void setPaused(bool paused) {
    if (_paused == paused) return;
    _paused = paused;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = rect().center() + QPointF(0.5, 0.5);
    QColor halo = kAccent;
    halo.setAlphaF(0.1 + 0.25 * _shown);
    const double haloRadius = (140 + 60 * _shown) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(centre, haloRadius, haloRadius);
    p.setBrush(kAccent);
    p.drawEllipse(centre, 60, 60);
    ui::paintIcon(p, _paused ? ui::Icon::Pause : ui::Icon::Mic, QRectF(centre.x() - 24, centre.y() - 24, 48, 48),
                  Qt::white);
  }

 private:
  QVariantAnimation* _halo;
  double _shown = 0, _target = 0;
  bool _paused = false;
};

// The consent toggle: an icon of 18 and a text that wraps when the language needs the room.
class ConsentToggle : public QAbstractButton {
 public:
  explicit ConsentToggle(QWidget* parent = nullptr)
      : QAbstractButton(parent), _icon(new QLabel), _text(ui::label(QString(), ui::TextStyle::LabelLarge)) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    _text->setWordWrap(true);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text takes the room it needs first (up to its one-line width); what is left centres it.
    row->addStretch(1);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    row->addWidget(_text, 100);
    row->addStretch(1);
  }
  void set(bool noted, const QString& text, const QColor& color) {
    _icon->setPixmap(ui::icon(noted ? ui::Icon::CheckCircle : ui::Icon::Circle, color, 18).pixmap(18, 18));
    _text->setText(text);
    // As wide as the text on one line, narrower (wrapping) only when the page is narrower.
    _text->setMaximumWidth(_text->fontMetrics().horizontalAdvance(text) + 2);
    _text->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    setAccessibleName(text);
  }
  // A button sizes itself by its text; this one by its layout, which wraps the text.
  QSize sizeHint() const override { return layout()->totalSizeHint(); }
  QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
  bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 protected:
  void paintEvent(QPaintEvent*) override {}

 private:
  QLabel* _icon;
  QLabel* _text;
};

RecordingScreen* RecordingScreen::active() { return g_active.data(); }

QCoro::Task<std::optional<QVariant>> openRecordingScreen(Navigator* navigator, RecordingScreenOptions options) {
  if (RecordingScreen* running = RecordingScreen::active()) {
    // The recorder never closes by itself: a second request shows the one that runs.
    if (auto* stack = Navigator::of(running)) stack->setCurrentWidget(running);
    running->activateWindow();
    co_return std::nullopt;
  }
  auto* page = new RecordingScreen(std::move(options));
  co_return co_await navigator->push(page);
}

RecordingScreen::RecordingScreen(Options options, QWidget* parent)
    : Page(parent), _options(std::move(options)), _capture(MeetingCapture::create()) {
  g_active = this;
  if (_options.selfMode) _template = QStringLiteral("self");
  if (cachedTemplates) _templates = *cachedTemplates;
  _build();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) didResume();
  });
  spawn(_start());
  if (!_options.selfMode) {
    spawn([](QPointer<RecordingScreen> self) -> QCoro::Task<> {
      if (!cachedTemplates && self) co_await self->_fetchTemplates();
      if (self) co_await self->_loadTeams();
    }(this));
  }
}

RecordingScreen::~RecordingScreen() {
  recordingActive = false;
  _stopTimers();
}

QCoro::Task<> RecordingScreen::_fetchTemplates() {
  QPointer self = this;
  try {
    auto templates = co_await Api::instance().getTemplates();
    cachedTemplates = templates;
    if (!mounted(self)) co_return;
    _templates = templates;
    _rebuildChips();
  } catch (...) {
    // No template chips; the next page tries again.
  }
}

QCoro::Task<> RecordingScreen::_loadTeams() {
  QPointer self = this;
  try {
    auto teams = co_await Api::instance().listTeams();
    const auto stored = prefs::recordTeamId.get();
    if (!mounted(self)) co_return;
    _teams = teams;
    _teamId.reset();
    for (const auto& team : _teams)
      if (stored && team.value(QStringLiteral("id")).toString() == *stored) _teamId = stored;
    _rebuildChips();
  } catch (...) {
    // No team chips.
  }
}

void RecordingScreen::_pickTeam(std::optional<QString> id) {
  _teamId = id;
  _refresh();
  if (id)
    prefs::recordTeamId.set(*id);
  else
    prefs::recordTeamId.remove();
  Prefs::sync();
}

void RecordingScreen::_pickTemplate(std::optional<QString> id) {
  _template = std::move(id);
  _refresh();
}

void RecordingScreen::_toggleConsent() {
  _consentNoted = !_consentNoted;
  _refresh();
}

QCoro::Task<> RecordingScreen::_start() {
  QPointer self = this;
  recordingActive = true;
  bool permitted = false;
  try {
    permitted = co_await _capture->hasPermission();
  } catch (...) {}
  bool started = false;
  if (permitted) {
    try {
      const QString folder = QDir(documentsDir()).filePath(QStringLiteral("recordings"));
      if (!QDir().mkpath(folder)) throw std::runtime_error("no recordings folder");
      _segmentPath =
          folder + QLatin1Char('/') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".wav");
      co_await Kestrune::start(*_segmentPath);
      started = co_await Kestrune::isRecording();
    } catch (...) { started = false; }
  }
  if (!mounted(self)) co_return;
  if (!started) {
    ui::showMessage(this, l10n(this)->couldNotStartRecording());
    _close(false);
    co_return;
  }
  _startedAt = QDateTime::currentDateTime();
  markRecordingStarted(*_segmentPath, _startedAt);

  _ticker = new QTimer(this);
  connect(_ticker, &QTimer::timeout, this, &RecordingScreen::_tick);
  _ticker->start(1000);
  _subscribeLevels();
  _refresh();
}

void RecordingScreen::_tick() {
  if (_paused || _finishing) return;
  ++_elapsedSec;
  _refresh();
}

void RecordingScreen::_onLevel(double level) {
  _level = level;
  _levels.append(_paused ? 0.0 : level);
  while (_levels.size() > kMaxLevels) _levels.removeFirst();
  _refresh();
}

void RecordingScreen::_subscribeLevels() {
  QPointer self = this;
  _levelSubscription = _capture->levels([self](double level) {
    if (self) self->_onLevel(level);
  });
}

void RecordingScreen::_unsubscribeLevels() {
  if (_levelSubscription) _levelSubscription->cancel();
  _levelSubscription.reset();
}

void RecordingScreen::_stopTimers() {
  if (_ticker) _ticker->stop();
  _unsubscribeLevels();
}

QString RecordingScreen::clockFor(int seconds) {
  const int h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
  const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
  if (h == 0) return two(m) + QLatin1Char(':') + two(s);
  return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

std::optional<QString> RecordingScreen::_marksFile() const {
  if (!_segmentPath) return std::nullopt;
  return segmentBase(*_segmentPath) + QStringLiteral(".marks.json");
}

void RecordingScreen::_deleteMarksFile() {
  if (auto file = _marksFile()) deleteQuietly(*file);
}

void RecordingScreen::_markMoment() {
  if (_paused || _finishing) return;
  const int second = _elapsedSec;
  if (!_marks.isEmpty() && second - _marks.last() <= 4) return;
  _marks.append(second);
  _refresh();
  if (auto path = _marksFile()) {
    QJsonArray list;
    for (int mark : _marks) list.append(mark);
    QFile file(*path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
  }
}

QCoro::Task<bool> RecordingScreen::_fileGrowing() {
  if (!_segmentPath) co_return false;
  co_return co_await Kestrune::isRecording();
}

QCoro::Task<bool> RecordingScreen::_startNewSegment() {
  if (!_segmentPath || _finishing) co_return false;
  try {
    co_await _capture->stop();
  } catch (...) {}
  const QString stopped = *_segmentPath;
  ++_segmentNumber;
  const QString next =
      segmentBase(stopped) + QStringLiteral("-p") + QString::number(_segmentNumber) + QStringLiteral(".wav");
  bool started = false;
  try {
    co_await Kestrune::start(next);
    started = co_await Kestrune::isRecording();
  } catch (...) { started = false; }
  if (!started) co_return false;
  if (!_earlierSegments.contains(stopped)) _earlierSegments.append(stopped);
  _segmentPath = next;
  markRecordingSegment(_earlierSegments.size() + 1);
  co_return true;
}

void RecordingScreen::didResume() {
  if (_finishing || !_startedAt) return;
  if (_paused)
    spawn(_resumeVerified());
  else
    spawn(_ensureCapturing());
}

void RecordingScreen::_beginSwitch() {
  _switching = true;
  _switchSettled.emplace();
}

void RecordingScreen::_endSwitch() {
  _switching = false;
  if (_switchSettled) _switchSettled->complete(true);
  _switchSettled.reset();
}

QCoro::Task<> RecordingScreen::_ensureCapturing() {
  if (_switching) co_return;
  QPointer self = this;
  _beginSwitch();
  try {
    if (!co_await _fileGrowing()) {
      const bool continued = co_await _startNewSegment();
      if (!continued && mounted(self)) {
        _paused = true;
        _refresh();
        ui::showMessage(this, l10n(this)->pausedTapResume());
      }
    }
  } catch (...) {
    if (mounted(self)) _endSwitch();
    throw;
  }
  if (mounted(self)) _endSwitch();
}

QCoro::Task<> RecordingScreen::_resumeVerified() {
  if (_switching) co_return;
  QPointer self = this;
  _beginSwitch();
  try {
    try {
      co_await _capture->resume();
    } catch (...) {
      // Capture cannot be paused and resumed on this platform.
    }
    bool ok = co_await _fileGrowing();
    if (!ok) ok = co_await _startNewSegment();
    if (mounted(self)) {
      if (ok) {
        _paused = false;
        _refresh();
      } else {
        ui::showMessage(this, l10n(this)->couldNotRestartMic());
      }
    }
  } catch (...) {
    if (mounted(self)) _endSwitch();
    throw;
  }
  if (mounted(self)) _endSwitch();
}

QCoro::Task<std::optional<QString>> RecordingScreen::_endCapture() {
  QPointer self = this;
  _stopTimers();
  _finishing = true;
  _refresh();
  // A segment switch in progress ends first, so that its segment is among the files.
  if (_switching && _switchSettled) {
    const Completer<bool> settled = *_switchSettled;
    co_await settled;
  }
  if (!mounted(self)) co_return std::nullopt;
  std::optional<QString> stopped;
  try {
    stopped = co_await _capture->stop();
  } catch (...) {}
  clearRecordingJournal();
  co_return stopped;
}

QStringList RecordingScreen::_currentSegments(const std::optional<QString>& stopped) const {
  QStringList segments = _earlierSegments;
  const std::optional<QString> current = stopped ? stopped : _segmentPath;
  if (current && !segments.contains(*current)) segments.append(*current);
  return segments;
}

QCoro::Task<> RecordingScreen::_stopAndUpload() {
  if (_finishing) co_return;
  QPointer self = this;
  _uploadProgress = 0;
  const std::optional<QString> stopped = co_await _endCapture();
  if (!mounted(self)) co_return;

  QStringList files;
  for (const QString& path : _currentSegments(stopped))
    if (QFileInfo::exists(path)) files.append(path);

  const auto deleteAll = [this, files] {
    for (const QString& path : files) deleteQuietly(path);
    _deleteMarksFile();
  };

  if (files.isEmpty() || _elapsedSec < 3) {
    deleteAll();
    if (mounted(self)) _close(false);
    co_return;
  }

  qint64 capturedSec = 0;
  for (const QString& path : files) capturedSec += QFileInfo(path).size() / 32000;
  if (_elapsedSec >= 60 && capturedSec < 0.6 * _elapsedSec) {
    auto t = l10n(this);
    auto* dialog = new ui::Dialog(this);
    dialog->setTitle(t->partNotCapturedTitle());
    dialog->setText(t->partNotCapturedBody(int(std::ceil(capturedSec / 60.0)), int(std::ceil(_elapsedSec / 60.0))));
    dialog->addButton(t->discard(), false);
    auto* save = dialog->addButton(t->saveWhatWeHave(), true, ui::Button::Variant::Filled);
    save->setColors(kAccent, Qt::white);
    const QVariant answer = co_await dialog->exec();
    if (answer.isValid() && !answer.toBool()) {
      deleteAll();
      if (mounted(self)) _close(false);
      co_return;
    }
  }

  if (!mounted(self)) co_return;
  const ProcessingOptions options = co_await askProcessingOptions(this);
  if (!mounted(self)) co_return;

  UploadFields fields;
  fields.extraParts = files.mid(1);
  fields.durationSec = _elapsedSec;
  fields.startedAt = _startedAt;
  fields.parentId = _options.parentId;
  fields.title = _title->text();
  fields.templateName = _template;
  fields.consentNoted = _consentNoted;
  fields.teamId = _teamId;
  fields.marks = _marks;
  bool uploaded = false;
  try {
    co_await Api::instance().uploadMeeting(
        files.first(),
        [self](qint64 sent, qint64 total) {
          if (total <= 0 || !self) return;
          self->_uploadProgress = double(sent) / double(total);
          self->_refresh();
        },
        options.language, options.tier, fields);
    uploaded = true;
  } catch (...) { uploaded = false; }

  if (uploaded) {
    // The files go before the page closes, so the home screen never lists them as a draft.
    deleteAll();
    try {
      co_await Notifier::_init();
    } catch (...) {}
    if (mounted(self)) _close(true);
    co_return;
  }
  if (!mounted(self)) co_return;
  ui::showMessage(parentWidget() ? parentWidget() : this, l10n(this)->noConnectionDraftSaved());
  _close(true);
}

QCoro::Task<> RecordingScreen::_discard() {
  if (_finishing) co_return;
  QPointer self = this;
  const std::optional<QString> stopped = co_await _endCapture();
  if (!mounted(self)) co_return;
  for (const QString& path : _currentSegments(stopped)) deleteQuietly(path);
  _deleteMarksFile();
  if (mounted(self)) _close(false);
}

QCoro::Task<> RecordingScreen::_confirmExit() {
  if (_finishing) co_return;
  QPointer self = this;
  auto t = l10n(this);
  auto* dialog = new ui::Dialog(this);
  dialog->setTitle(t->stopRecordingTitle());
  dialog->setText(t->stopRecordingBody());
  dialog->addButton(t->cancel(), QVariant());
  auto* discard = dialog->addButton(t->discard(), QStringLiteral("discard"));
  discard->setColors(QColor(), ui::Theme::scheme()[ui::ColorRole::Error]);
  auto* save = dialog->addButton(t->stopAndSave(), QStringLiteral("save"), ui::Button::Variant::Filled);
  save->setColors(kAccent, Qt::white);
  const QVariant answer = co_await dialog->exec();
  if (!mounted(self)) co_return;
  if (answer == QStringLiteral("save"))
    co_await _stopAndUpload();
  else if (answer == QStringLiteral("discard"))
    co_await _discard();
}

void RecordingScreen::_close(bool result) {
  if (_closed) return;
  _closed = true;
  finish(result);
}

void RecordingScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    spawn(_confirmExit());
    return;
  }
  Page::keyPressEvent(event);
}

void RecordingScreen::_build() {
  auto t = l10n(this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* bar = new ui::AppBar(_options.selfMode ? t->selfTitle() : t->recordingTitle());
  connect(bar->setLeading(ui::Icon::Close, t->cancel()), &ui::IconButton::clicked, this,
          [this] { spawn(_confirmExit()); });
  outer->addWidget(bar);

  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 8, 24, 24);
  column->setSpacing(8);
  column->addStretch(1);

  _circle = new LevelCircle;
  column->addWidget(_circle, 0, Qt::AlignHCenter);
  _meter = new ui::LevelMeter;
  _meter->setColor(kAccent);
  column->addWidget(_meter, 0, Qt::AlignHCenter);

  _clockLabel = ui::label(QString(), ui::TextStyle::DisplayMedium);
  ui::setTextStyle(_clockLabel, ui::TextStyle::DisplayMedium, 800);
  _clockLabel->setAlignment(Qt::AlignHCenter);
  QFont clockFont = _clockLabel->font();
  clockFont.setStyleHint(QFont::Monospace, QFont::PreferDefault);
  _clockLabel->setFont(clockFont);
  column->addWidget(_clockLabel);

  _hint = ui::label(QString(), ui::TextStyle::BodyMedium);
  _hint->setAlignment(Qt::AlignHCenter);
  _hint->setWordWrap(true);
  column->addWidget(_hint);

  if (_options.parentTitle) {
    auto* followUp = ui::label(QString(), ui::TextStyle::BodySmall);
    ui::setTextStyle(followUp, ui::TextStyle::BodySmall, 600);
    followUp->setStyleSheet(QStringLiteral("color: %1").arg(kAccent.name()));
    followUp->setAlignment(Qt::AlignHCenter);
    const QString text = t->followUpOf(*_options.parentTitle);
    followUp->setText(followUp->fontMetrics().elidedText(text, Qt::ElideRight, 400));
    followUp->setToolTip(text);
    column->addWidget(followUp);
  }

  if (_options.brief) {
    auto* card = new ui::Card(ui::Card::Variant::Filled);
    QColor surface = ui::Theme::scheme()[ui::ColorRole::SurfaceContainerHighest];
    surface.setAlphaF(0.45);
    card->setColor(surface);
    card->setRadius(14);
    auto* inner = new QScrollArea;
    inner->setWidgetResizable(true);
    inner->setFrameShape(QFrame::NoFrame);
    inner->setMaximumHeight(180);
    inner->setStyleSheet(QStringLiteral("background: transparent"));
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    auto* header = ui::label(t->lastTimeHeader(), ui::TextStyle::LabelSmall);
    ui::setTextStyle(header, ui::TextStyle::LabelSmall, 800);
    QFont headerFont = header->font();
    headerFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    header->setFont(headerFont);
    header->setStyleSheet(QStringLiteral("color: %1").arg(kAccent.name()));
    lines->addWidget(header);
    const auto entry = [&](const QString& text, bool isMuted) {
      auto* line = ui::label(text, ui::TextStyle::BodySmall);
      line->setWordWrap(true);
      line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
      if (isMuted) line->setStyleSheet(QStringLiteral("color: %1").arg(muted().name()));
      lines->addWidget(line);
    };
    for (const QString& decision : _options.brief->decisions.mid(0, 3)) entry(QStringLiteral("✔ ") + decision, false);
    for (const QString& task : _options.brief->openTasks.mid(0, 4)) entry(QStringLiteral("◻ ") + task, true);
    inner->setWidget(content);
    card->contentLayout()->addWidget(inner);
    column->addWidget(card);
  }

  _title = new ui::TextField;
  _title->setBorderless(true);
  _title->setPlaceholder(_options.selfMode ? t->nameThisNoteHint() : t->nameThisMeetingHint());
  _title->lineEdit()->setAlignment(Qt::AlignHCenter);
  column->addWidget(_title);

  if (!_options.selfMode) {
    _teamChips = new ui::ChipRow(ui::ChipRow::Mode::Choice, true);
    _teamChips->setCompact(true);
    connect(_teamChips, &ui::ChipRow::chosen, this,
            [this](const QVariant& id) { _pickTeam(id.isValid() ? std::optional(id.toString()) : std::nullopt); });
    column->addWidget(_teamChips);
    _templateChips = new ui::ChipRow(ui::ChipRow::Mode::Choice, true);
    _templateChips->setCompact(true);
    connect(_templateChips, &ui::ChipRow::chosen, this,
            [this](const QVariant& id) { _pickTemplate(id.isValid() ? std::optional(id.toString()) : std::nullopt); });
    column->addWidget(_templateChips);
    _consent = new ConsentToggle;
    connect(_consent, &QAbstractButton::clicked, this, [this] { _toggleConsent(); });
    column->addWidget(_consent);
  }
  column->addStretch(1);

  _bottom = new QStackedWidget;
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->addStretch();
  _markButton = new ui::Button(QString(), ui::Button::Variant::Outlined);
  _markButton->setColors(QColor(), kAccent);
  connect(_markButton, &ui::Button::clicked, this, [this] { _markMoment(); });
  row->addWidget(_markButton);
  row->addSpacing(12);
  _finishButton = new ui::Button(t->finish(), ui::Button::Variant::Filled);
  _finishButton->setIcon(ui::Icon::Stop);
  _finishButton->setColors(kAccent, Qt::white);
  _finishButton->setTextWeight(700);
  connect(_finishButton, &ui::Button::clicked, this, [this] { spawn(_stopAndUpload()); });
  row->addWidget(_finishButton);
  row->addStretch();
  _bottom->addWidget(buttons);

  auto* uploading = new QWidget;
  auto* upColumn = new QVBoxLayout(uploading);
  _progress = new ui::ProgressBar;
  _progress->setColor(kAccent);
  _progress->setFixedSize(220, 8);
  upColumn->addWidget(_progress, 0, Qt::AlignHCenter);
  _progressText = ui::label(QString(), ui::TextStyle::BodySmall);
  _progressText->setAlignment(Qt::AlignHCenter);
  upColumn->addWidget(_progressText);
  _bottom->addWidget(uploading);
  column->addWidget(_bottom);

  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  _rebuildChips();
}

void RecordingScreen::_rebuildChips() {
  if (_options.selfMode || !_teamChips) return;
  auto t = l10n(this);
  _teamChips->clear();
  _teamChips->setVisible(!_teams.isEmpty());
  if (!_teams.isEmpty()) {
    _teamChips->addChip(t->personal(), QVariant(), ui::Icon::Person);
    for (const auto& team : _teams) {
      const QString name = team.value(QStringLiteral("name")).toString();
      _teamChips->addChip(name.isEmpty() ? t->teamFallback() : name, team.value(QStringLiteral("id")).toString(),
                          ui::Icon::Groups);
    }
  }
  _templateChips->clear();
  _templateChips->setVisible(!_templates.isEmpty());
  if (!_templates.isEmpty()) {
    _templateChips->addChip(t->templateGeneral(), QVariant());
    for (const auto& item : _templates)
      _templateChips->addChip(item.value(QStringLiteral("label")).toString(),
                              item.value(QStringLiteral("id")).toString());
  }
  _refresh();
}

void RecordingScreen::_refresh() {
  if (!_clockLabel) return;
  auto t = l10n(this);
  _circle->setLevel(_level);
  _circle->setPaused(_paused);
  _meter->setLevels(_levels);
  _clockLabel->setText(_clock());
  _hint->setText(_paused ? t->paused() : _options.selfMode ? t->selfListeningHint() : t->meetingListeningHint());
  _hint->setStyleSheet(QStringLiteral("color: %1").arg(muted().name()));
  if (_teamChips) {
    _teamChips->setSelectedValue(_teamId ? QVariant(*_teamId) : QVariant());
    _templateChips->setSelectedValue(_template ? QVariant(*_template) : QVariant());
    _consent->set(_consentNoted, _consentNoted ? t->consentNoted() : t->consentAsk(),
                  _consentNoted ? kAccent : muted());
  }
  _markButton->setIcon(_marks.isEmpty() ? ui::Icon::Star : ui::Icon::StarFilled);
  _markButton->setText(_marks.isEmpty() ? t->mark() : t->markN(_marks.size()));
  _bottom->setCurrentIndex(_finishing ? 1 : 0);
  _progress->setValue(_uploadProgress);
  _progressText->setText(t->uploadingPercent(int(std::lround(_uploadProgress * 100))));
}
