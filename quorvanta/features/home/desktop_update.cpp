/*
 * Looks for a newer release and for an open meeting application, and offers either one in a strip.
 * The constructor starts one update check and a first process check, then repeats the process
 * check on a timer while the strip is on view. Both coroutines write a new finding to the shared
 * state and call refresh, which draws from that state alone. An update goes before a meeting
 * application, and refresh, the action button and the close button must all keep to that order. A
 * dismissed update is remembered by version in the preferences, a dismissed application only in
 * memory.
 */
#include "features/home/desktop_update.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>

#include "api/api.h"
#include "api/models/desktop_latest.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "platform/platform_name.h"
#include "platform/running_processes.h"
#include "platform/url_launcher.h"
#include "store/pref_keys.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/on_view.h"
#include "ui/theme_change.h"

namespace m = ui::metrics;

namespace {

// The desktop banner: its start, and its other sides.
constexpr int kBannerPaddingStart = 16;
constexpr int kBannerPadding = 8;

constexpr std::chrono::milliseconds kUpdateTimeLimit{8000};

// The meeting applications by the lower-case name of their program, in the order they are tried.
struct MeetingApp {
  // Matched against a lower-cased file name without its path, so a key has to be lower case and
  // hold no slash.
  const char* key;
  // Goes into the strip's text and is what _poll compares, so the four Teams keys count as one
  // application.
  const char* name;
};
constexpr std::array<MeetingApp, 11> kMeetingApps{{
    {"zoom.us", "Zoom"},
    {"microsoft teams", "Microsoft Teams"},
    {"msteams", "Microsoft Teams"},
    {"webex", "Webex"},
    {"facetime", "FaceTime"},
    {"skype", "Skype"},
    {"zoom.exe", "Zoom"},
    {"ms-teams.exe", "Microsoft Teams"},
    {"teams.exe", "Microsoft Teams"},
    {"ciscocollabhost.exe", "Webex"},
    {"skype.exe", "Skype"},
}};

// The three numbers at the start of a version text, as digits without leading zeros.
std::optional<std::array<QString, 3>> readVersion(const QString& text) {
  // Not anchored at the end, so 2.10.3-beta reads as 2, 10 and 3, while 2.10 has too few numbers
  // and gives none.
  static const QRegularExpression pattern(QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  std::array<QString, 3> numbers;
  for (int i = 0; i < 3; ++i) {
    // 007 becomes 7, and the length test below keeps the last digit, so 000 becomes 0.
    QString digits = match.captured(i + 1);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0'))) digits.remove(0, 1);
    numbers[size_t(i)] = digits;
  }
  return numbers;
}

// Compares two digit strings without leading zeros as numbers (any length).
int compareNumbers(const QString& a, const QString& b) {
  // Without leading zeros the longer number is the larger, so 10 beats 9; at equal length the
  // order of the text is the order of the numbers.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

bool isDownloadAddress(const QString& text) {
  // An empty text gives an invalid QUrl and is refused with the rest; so is an address that
  // carries a user name or password.
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

// The strip's leading icon, in the colour of text on the secondary container.
class BannerIcon : public QWidget {
 public:
  BannerIcon() { setFixedSize(m::mediumIconSize, m::mediumIconSize); }
  void setIcon(ui::Icon icon) {
    if (icon == _icon) return;
    _icon = icon;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    ui::paintIcon(p, _icon, rect(), ui::Theme::scheme().onSecondaryContainer());
  }

 private:
  ui::Icon _icon = ui::Icon::None;
};

// The band itself: the secondary container colour behind the row.
class Band : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ui::Theme::scheme().secondaryContainer()); }
};

}  // namespace

QString builtInVersion() { return QStringLiteral(QV_APP_VERSION); }

bool isNewerVersion(const QString& version, const QString& current) {
  const auto offered = readVersion(version);
  const auto built = readVersion(current);
  if (!offered || !built) return false;
  // The first differing number decides: 1.10.0 against 1.9.5 is newer at the second, as 10 is
  // above 9. Equal versions run through the loop and are not newer.
  for (size_t i = 0; i < 3; ++i) {
    const int order = compareNumbers((*offered)[i], (*built)[i]);
    if (order != 0) return order > 0;
  }
  return false;
}

QCoro::Task<std::optional<DesktopRelease>> checkForUpdate(Api& api) {
  // A failed or late request, or an answer of another shape, offers nothing.
  QNetworkAccessManager network;
  QNetworkRequest request(QUrl(api.session().baseUrl() + QStringLiteral("/api/desktop/latest")));
  // Declared after the manager and so destroyed before it, on every way out.
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  // abort() makes the reply finish with an error, so a late answer ends the wait below and is
  // dropped; with the reply as context the timer does nothing once the reply is gone.
  QTimer::singleShot(kUpdateTimeLimit, reply.get(), &QNetworkReply::abort);
  // A reply that has already finished would not signal again, and waiting for it would never end.
  if (!reply->isFinished()) co_await signalled(reply.get(), &QNetworkReply::finished);
  if (reply->error() != QNetworkReply::NoError ||
      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
    co_return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
  if (!document.isObject()) co_return std::nullopt;
  std::optional<qv::DesktopLatest> latest;
  try {
    latest = qv::DesktopLatest::fromJson(document.object());
  } catch (const JsonTypeError&) {
    // A version of another kind offers nothing.
  }
  if (!latest || !isNewerVersion(latest->version)) co_return std::nullopt;
  // Only the download for the system in use (the Windows installer runs nowhere else), and as the
  // answer comes without an account, only from an https address.
  const QString url = latest->downloads.value(platformName());
  if (!isDownloadAddress(url)) co_return std::nullopt;
  co_return DesktopRelease{latest->version, url};
}

std::optional<QString> meetingAppIn(const QStringList& names) {
  static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
  for (const QString& name : names) {
    const QString trimmed = name.trimmed().toLower();
    if (trimmed.isEmpty()) continue;
    const QString file = trimmed.split(separators).last();
    for (const MeetingApp& app : kMeetingApps) {
      const QString key = QLatin1String(app.key);
      // The added dot lets webex match webex.exe but not webexhelper. The first process with a
      // match decides, whatever its key's place in the table.
      if (file == key || file.startsWith(key + QLatin1Char('.'))) return QString::fromLatin1(app.name);
    }
  }
  return std::nullopt;
}

// ---- the strip -----------------------------------------------------------------------------

DesktopBanner::DesktopBanner(std::function<void()> onRecord, std::chrono::milliseconds pollEvery, QWidget* parent)
    : QWidget(parent), _onRecord(std::move(onRecord)), _pollTimer(new QTimer(this)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  _band = new Band;
  outer->addWidget(_band);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(_band);
  row->setContentsMargins(
      m::forDirection({kBannerPaddingStart, kBannerPadding, kBannerPadding, kBannerPadding}, layoutDirection()));
  row->setSpacing(m::none);
  auto* icon = new BannerIcon;
  _icon = icon;
  row->addWidget(icon);
  row->addSpacing(m::textGap);
  _text = ui::label(QString(), ui::TextStyle::BodyMedium);
  ui::setTextStyle(_text, ui::TextStyle::BodyMedium, m::semiBold);
  ui::setTextColor(_text, ui::ColorRole::OnSecondaryContainer);
  _text->setWordWrap(true);
  row->addWidget(_text, 1);
  _action = new ui::Button(QString(), ui::Button::Variant::Text);
  row->addWidget(_action);
  _close = new ui::IconButton(ui::Icon::Close, QStringLiteral("Dismiss"));
  const auto colorClose = [this] { _close->setIconColor(ui::Theme::scheme().onSecondaryContainer()); };
  colorClose();
  ui::onThemeChange(this, colorClose);
  _close->setDiameter(m::smallIconSize + 2 * kBannerPadding + 4);
  row->addWidget(_close);
  connect(_action, &ui::Button::clicked, this, &DesktopBanner::_act);
  connect(_close, &ui::IconButton::clicked, this, [this] {
    if (_state.release)
      _dismissUpdate();
    else
      _dismissApp();
  });
  refresh();

  spawn(_checkUpdate());
  spawn(_poll());
  _pollTimer->setInterval(pollEvery);
  connect(_pollTimer, &QTimer::timeout, this, [this] { spawn(_poll()); });
  // The periodic check runs while the strip can be seen; coming back into view checks at once.
  _onView = new ui::OnView(this, [this] {
    if (!_onView->isOnView()) {
      _pollTimer->stop();
    } else if (!_pollTimer->isActive()) {
      // The first time on view is skipped, as the constructor has just started a check of its own.
      if (_state.everShown) spawn(_poll());
      _state.everShown = true;
      _pollTimer->start();
    }
  });
}

BoundTask<> DesktopBanner::_checkUpdate() {
  const std::optional<DesktopRelease> found = co_await checkForUpdate(*AppContext::of(this).api);
  if (!found) co_return;
  // Only the same version stays hidden: with 2.1.0 dismissed, 2.2.0 is still offered.
  if (prefs::desktopUpdateDismissed.get() == found->version) co_return;
  _state.release = found;
  refresh();
}

BoundTask<> DesktopBanner::_poll() {
  const QStringList names = co_await runningProcesses();
  const std::optional<QString> found = meetingAppIn(names);
  // Once a check finds no meeting application the dismissal is forgotten, so a Zoom opened again
  // later is offered anew. Going from a dismissed Zoom straight to Teams keeps the dismissal, yet
  // Teams is offered, being another name.
  if (!found) _state.dismissedApp.reset();
  if (found == _state.app) co_return;
  _state.app = found;
  refresh();
}

void DesktopBanner::_dismissUpdate() {
  if (!_state.release) return;
  const QString version = _state.release->version;
  _state.release.reset();
  refresh();
  prefs::desktopUpdateDismissed.set(version);
  Prefs::sync();
}

void DesktopBanner::_dismissApp() {
  _state.dismissedApp = _state.app;
  refresh();
}

void DesktopBanner::_act() {
  if (_state.release) {
    // The address is a parameter, so the coroutine keeps its own copy; a capture would live in the
    // lambda object, which is gone after this statement while the launch may still be waiting.
    spawn([](QUrl url) -> QCoro::Task<> { co_await launchUrl(url); }(QUrl(_state.release->url)));
  } else if (_onRecord) {
    _onRecord();
  }
}

void DesktopBanner::refresh() {
  auto* icon = static_cast<BannerIcon*>(_icon);
  if (_state.release) {
    icon->setIcon(ui::Icon::SystemUpdate);
    _text->setText(QStringLiteral("Quorvanta ") + _state.release->version + QStringLiteral(" is available."));
    _action->setText(QStringLiteral("Download"));
    _action->setVariant(ui::Button::Variant::Text);
    _band->setVisible(true);
  } else if (!_state.app || _state.app == _state.dismissedApp) {
    _band->setVisible(false);
  } else {
    icon->setIcon(ui::Icon::Videocam);
    _text->setText(*_state.app + QStringLiteral(" is open. Record this meeting?"));
    _action->setText(QStringLiteral("Record"));
    // Filled: a tonal button would take the band's own colour.
    _action->setVariant(ui::Button::Variant::Filled);
    _band->setVisible(true);
  }
  // The height depends on whether the band shows, so the surrounding layout has to ask for it
  // again.
  updateGeometry();
  _action->setAccessibleName(_action->text());
}
