// The recording's bar: with a scripted player (loading, failure, completion, seeks and drags),
// and with the platform's player streaming an uploaded recording from the local service.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "features/meeting/player/audio_player_bar.h"
#include "l10n/l10n.h"
#include "tests/meeting/audio_player_bar_test_peer.h"
#include "tests/meeting/fake_audio_player.h"
#include "tests/support/accessibility_events.h"
#include "tests/support/api_fixture.h"
#include "tests/support/window_probe.h"
#include "ui/kit.h"

using apitest::ApiFixture;
using apitest::run;
using qvtest::messageShown;
using std::chrono::milliseconds;

namespace {

// A bar with a scripted player in a window of its own.
struct FakeBar {
  QWidget window;
  // Becomes null by itself once the bar is deleted, which is how a test can wait for the bar to
  // go.
  QPointer<AudioPlayerBar> bar;
  // Borrowed: the bar owns the player, so this pointer is valid only while the bar lives. The
  // tests use it right after construction, so the bar must call the factory in its constructor.
  FakeAudioPlayer* player = nullptr;
  QList<double> positions;
  int unavailable = 0;

  // The default of 100 s gives the total "1:40" and a slider that ends at 100'000 ms, so a quarter
  // of the track is 25 s.
  explicit FakeBar(std::optional<double> durationSec = 100.0) {
    window.resize(460, 200);
    AudioPlayerBar::Options options;
    options.url = QUrl(QStringLiteral("http://127.0.0.1:9/api/meetings/m1/audio?token=secret"));
    options.durationSec = durationSec;
    options.onPosition = [this](double s) { positions << s; };
    // The deletion is deferred because the bar is the caller: deleting it here would destroy an
    // object whose code is still running.
    options.onUnavailable = [this] {
      ++unavailable;
      bar->deleteLater();  // as the meeting screen does
    };
    options.playerFactory = [this] {
      auto fake = std::make_unique<FakeAudioPlayer>();
      // Taken before the return hands the ownership over, after which the local pointer is empty.
      player = fake.get();
      return fake;
    };
    bar = new AudioPlayerBar(options, &window);
    bar->setGeometry(0, 0, 460, 56);
    window.show();
  }
  // Ends the load with success and waits until the bar has noticed. A failed wait leaves only this
  // helper, as gtest's fatal assertions return just from the function they stand in.
  void load() {
    player->finishLoad(true);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !AudioPlayerBarTestPeer::loading(bar); }));
  }
  // Joins both labels, as in "0:12/1:40", so that one comparison checks the place and the length
  // together.
  QString shown() const {
    return AudioPlayerBarTestPeer::positionLabel(bar)->text() + QLatin1Char('/') +
           AudioPlayerBarTestPeer::totalLabel(bar)->text();
  }
};

}  // namespace

TEST(AudioPlayerBarTest, ALoadFailureSaysSoOnceAndTheBarGoes) {
  FakeBar f;
  f.bar->seekTo(12);  // a time chip while loading: nothing
  f.player->finishLoad(false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return f.bar.isNull(); }));
  EXPECT_EQ(f.unavailable, 1);
  // The message is looked up in the window, as the bar is already gone by now; it has to outlive
  // the bar that caused it.
  EXPECT_TRUE(messageShown(&f.window).contains(l10n(&f.window)->recordingNoLongerStored()));
}

TEST(AudioPlayerBarTest, LeavingWhileLoadingSaysNothing) {
  FakeBar f;
  delete f.bar.data();  // the bar and its player go while the load runs
  qvtest::runQueued();  // the load's end, which the player's going completes, has had its turn
  EXPECT_EQ(f.unavailable, 0);
  EXPECT_TRUE(messageShown(&f.window).isEmpty());
}

TEST(AudioPlayerBarTest, SeeksWaitForTheLoadThenSeekAndPlay) {
  FakeBar f;
  EXPECT_FALSE(AudioPlayerBarTestPeer::slider(f.bar)->isEnabled());
  EXPECT_FALSE(AudioPlayerBarTestPeer::button(f.bar)->isVisible());
  // A seek during the load is dropped, not kept for later: the exact list of calls further down
  // holds one seek, the one made after the load.
  f.bar->seekTo(12.3456);
  qvtest::runQueued();
  EXPECT_EQ(f.player->calls, QStringList{"load"});
  f.load();
  EXPECT_TRUE(AudioPlayerBarTestPeer::slider(f.bar)->isEnabled());
  f.bar->seekTo(12.3456);
  ASSERT_TRUE(qvtest::waitUntil([&] { return f.player->calls.contains("play"); }));
  // 12.3456 s is 12345.6 ms, rounded to 12346 for the player and told to the listener as 12.346 s.
  // The label drops the fraction and shows 0:12.
  EXPECT_EQ(f.player->calls, (QStringList{"load", "seek 12346", "play"}));
  EXPECT_EQ(f.positions, QList<double>{12.346});
  EXPECT_EQ(f.shown(), "0:12/1:40");
}

TEST(AudioPlayerBarTest, CompletionStopsAtTheStart) {
  FakeBar f;
  f.load();
  f.player->reportState(true, false);
  // Half a second before the end, so that the return to 0:00 checked below is a real move.
  f.player->report(milliseconds(99'500));
  EXPECT_TRUE(AudioPlayerBarTestPeer::playing(f.bar));
  EXPECT_EQ(AudioPlayerBarTestPeer::button(f.bar)->toolTip(), l10n(&f.window)->pauseTooltip());
  // At completion the player still reports that it plays (the first flag), with the second flag
  // now set; the bar must nevertheless show itself as stopped.
  f.player->reportState(true, true);
  ASSERT_TRUE(qvtest::waitUntil([&] { return f.player->calls.contains("seek 0"); }));
  EXPECT_FALSE(AudioPlayerBarTestPeer::playing(f.bar));
  EXPECT_EQ(AudioPlayerBarTestPeer::button(f.bar)->toolTip(), l10n(&f.window)->playRecordingTooltip());
  // The order counts: the player is paused before it goes to the start, since a player still in
  // its playing state could begin the recording again from there. mid(1) skips the "load" call.
  EXPECT_EQ(f.player->calls.mid(1), (QStringList{"pause", "seek 0"}));
  EXPECT_EQ(f.shown(), "0:00/1:40");
}

TEST(AudioPlayerBarTest, ADragMovesTheTextAndSeeksOnceOnRelease) {
  FakeBar f;
  f.load();
  QSlider* slider = AudioPlayerBarTestPeer::slider(f.bar);
  // Puts the slider in the state a held pointer gives it, so the values set next count as a drag
  // and not as separate seeks.
  slider->setSliderDown(true);
  slider->setValue(30'000);
  slider->setValue(45'499);
  // The label follows the drag while the player hears nothing: 45'499 ms reads 0:45, the fraction
  // dropped.
  EXPECT_EQ(f.shown(), "0:45/1:40");
  EXPECT_EQ(f.player->calls, QStringList{"load"});
  slider->setSliderDown(false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return f.player->calls.size() == 2; }));
  // Gives a late call, such as an unwanted play, its turn before the list is compared. The value
  // passed on the way, 30'000, must not appear in it either.
  qvtest::runQueued();
  EXPECT_EQ(f.player->calls, (QStringList{"load", "seek 45499"}));  // no play
}

// A press on the track goes to the place pressed, as on any desktop player; the keys move by
// seconds; assistive technology reads the place as a time.
TEST(AudioPlayerBarTest, SeekingByPointerKeysAndAssistiveTechnology) {
  FakeBar f;  // 100 s
  f.load();
  QSlider* slider = AudioPlayerBarTestPeer::slider(f.bar);
  struct Press {
    Qt::LayoutDirection direction;
    // Counted from the left in both directions. With x = 3 the press is three quarters along from
    // the left, 75 s, but only one quarter from the right, 25 s.
    int x;   // the place pressed, in quarters of the track's width from the left
    int to;  // ms
  };
  // Right to left, the recording starts at the right end.
  const Press presses[] = {{Qt::LeftToRight, 3, 75'000}, {Qt::RightToLeft, 3, 25'000}, {Qt::RightToLeft, 1, 75'000}};
  for (const Press& press : presses) {
    SCOPED_TRACE(press.direction == Qt::LeftToRight ? "left to right" : "right to left");
    f.window.setLayoutDirection(press.direction);
    // Drops the load and the seeks of earlier presses, so the size check below counts this press
    // alone.
    f.player->calls.clear();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() * press.x / 4, slider->height() / 2));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !f.player->calls.isEmpty(); }));
    ASSERT_EQ(f.player->calls.size(), 1) << f.player->calls.join(", ").toStdString();
    // Takes the number out of a call such as "seek 75000".
    const int sought = f.player->calls[0].section(' ', 1).toInt();
    // The tolerance is 6% of the 100 s, as a pixel on the track need not match a time exactly.
    EXPECT_NEAR(sought, press.to, 6'000) << "one seek, to the place pressed";
  }
  // Back to left to right for the keys: the steps below expect Right to go forward and Left to go
  // back.
  f.window.setLayoutDirection(Qt::LeftToRight);

  struct Step {
    Qt::Key key;
    int to;  // ms
  };
  // Each step starts where the one before ended, so the order matters; Home first makes the start
  // known. The arrows move 5 s and the page keys 30 s (10 to 40 s, then 35 to 5 s), and Page Up at
  // the end stays at 100 s.
  const Step steps[] = {{Qt::Key_Home, 0},         {Qt::Key_Right, 5'000},   {Qt::Key_Right, 10'000},
                        {Qt::Key_PageUp, 40'000},  {Qt::Key_Left, 35'000},   {Qt::Key_PageDown, 5'000},
                        {Qt::Key_End, 100'000},    {Qt::Key_PageUp, 100'000}};
  for (const Step& step : steps) {
    f.player->calls.clear();
    QTest::keyClick(slider, step.key);
    SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
    EXPECT_EQ(slider->value(), step.to);
    if (f.player->calls.isEmpty()) continue;  // already there
    EXPECT_EQ(f.player->calls, QStringList{QStringLiteral("seek %1").arg(step.to)});
  }

  f.player->report(milliseconds(75'400));
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
  ASSERT_TRUE(access);
  EXPECT_EQ(access->role(), QAccessible::Slider);
  // A name of its own, not the play button's; the place read as a time of the whole.
  EXPECT_EQ(access->text(QAccessible::Name), l10n(&f.window)->recordingPosition());
  EXPECT_NE(access->text(QAccessible::Name), l10n(&f.window)->playRecordingTooltip());
  EXPECT_EQ(access->text(QAccessible::Value), l10n(&f.window)->timeOfTotal("1:15", "1:40"));  // "1:15 of 1:40"
  QAccessibleValueInterface* value = access->valueInterface();
  ASSERT_TRUE(value);
  // Assistive technology is given seconds, while the slider itself counts milliseconds: 75'400
  // there is 75.4 here. The smallest step, 5 s, is that of the arrow keys.
  EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 75.4);
  EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 100.0);
  EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 5.0);
  f.player->calls.clear();
  // A value set by assistive technology must reach the player as a seek, not just move the handle.
  // It is checked without a wait, so the call has to be made directly.
  value->setCurrentValue(20.0);
  EXPECT_EQ(f.player->calls, QStringList{"seek 20000"});
  EXPECT_EQ(access->text(QAccessible::Value), l10n(&f.window)->timeOfTotal("0:20", "1:40"));
}

// While the recording plays, the position refreshes the bar many times a second: the play button
// is named anew only when its name changes (each new name is announced again).
TEST(AudioPlayerBarTest, ThePlayButtonIsNamedAnewOnlyWhenItsNameChanges) {
  FakeBar f;
  f.load();
  QAbstractButton* button = AudioPlayerBarTestPeer::button(f.bar);
  // Starts listening only after the load, so names given while the bar was set up are not counted.
  const qvtest::HeardAccessibility heard;
  f.player->reportState(true, false);
  // Eleven reports from 1000 to 1900 ms. Neither these nor the one after the stop may add a name
  // change to the two expected.
  for (int i = 0; i < 11; ++i) f.player->report(milliseconds(1000 + i * 90));
  f.player->reportState(false, false);
  f.player->report(milliseconds(2000));
  EXPECT_EQ(heard.count(QAccessible::NameChanged, button), 2) << "Pause when it starts, Play when it stops";
  EXPECT_EQ(button->accessibleName(), l10n(&f.window)->playRecordingTooltip());
}

TEST(AudioPlayerBarTest, TheLengthShownAndTimeTexts) {
  {
    FakeBar f(3725.0);  // the meeting's length before the player knows one
    EXPECT_EQ(f.shown(), "0:00/1:02:05");
    f.load();
    // 4'000'000 ms would read 1:06:40; the given length of 3725 s, 1:02:05, is the limit for both
    // the label and the slider.
    f.player->report(milliseconds(4'000'000));  // longer than the meeting says: clamped
    EXPECT_EQ(f.shown(), "1:02:05/1:02:05");
    EXPECT_EQ(AudioPlayerBarTestPeer::slider(f.bar)->value(), AudioPlayerBarTestPeer::slider(f.bar)->maximum());
  }
  // No length and a length of zero are treated alike: there is nothing to seek in, so the slider
  // stays disabled until the player tells a length.
  for (const std::optional<double> none : {std::optional<double>(), std::optional<double>(0.0)}) {
    FakeBar f(none);
    f.load();
    EXPECT_EQ(f.shown(), "0:00/0:00");
    EXPECT_FALSE(AudioPlayerBarTestPeer::slider(f.bar)->isEnabled());
    f.player->knownDuration = milliseconds(61'000);
    // The signal is what makes the bar read the new length: 61'000 ms turns the total into 1:01
    // and enables the slider.
    emit f.player->durationChanged();
    EXPECT_EQ(f.shown(), "0:00/1:01");
    EXPECT_TRUE(AudioPlayerBarTestPeer::slider(f.bar)->isEnabled());
  }
  // Times are cut to whole seconds, never rounded up: 3'599'999 ms is still 59:59. One millisecond
  // more brings in the hours, and the minutes then take two digits.
  const std::pair<qint64, const char*> cases[] = {{0, "0:00"},
                                                  {245'000, "4:05"},
                                                  {3'599'999, "59:59"},
                                                  {3'600'000, "1:00:00"},
                                                  {3'723'000, "1:02:03"},
                                                  {36'000'000, "10:00:00"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(AudioPlayerBarTestPeer::fmt(milliseconds(ms)), text) << ms;
}

TEST(AudioPlayerBarTest, Pictures) {
  for (const bool loading : {true, false}) {
    FakeBar f(3725.0);
    if (!loading) {
      f.load();
      f.player->reportState(true, false);
      // 754 s is 12 minutes and 34 seconds, the "12:34" looked for below.
      f.player->report(milliseconds(754'000));
    }
    const QString state = loading ? "loading" : "playing";
    SCOPED_TRACE(state.toStdString());
    // Loading shows a ring where the play button goes; playing shows the place and the length.
    bool playShown = false;
    for (const QAbstractButton* button : f.bar->findChildren<QAbstractButton*>())
      playShown = playShown || button->isVisibleTo(&f.window);
    EXPECT_EQ(playShown, !loading);
    if (!loading) {
      EXPECT_TRUE(qvtest::shows(f.bar, "12:34"));
      EXPECT_TRUE(qvtest::shows(f.bar, "1:02:05"));
    }
    qvtest::renderToPng(f.bar, "meeting_player_bar_" + state, QSize(460, 56));
    qvtest::renderToPng(f.bar, "meeting_player_bar_" + state + "_wide", QSize(1280, 56));
    ui::Theme::install(ui::Theme::Mode::Dark);
    qvtest::renderToPng(f.bar, "meeting_player_bar_" + state + "_dark", QSize(460, 56));
    // The theme belongs to the whole program, so it is put back for the next picture and the tests
    // that follow. The direction set next needs no such step, as each round has a window of its
    // own.
    ui::Theme::install(ui::Theme::Mode::Light);
    f.window.setLayoutDirection(Qt::RightToLeft);
    qvtest::renderToPng(f.bar, "meeting_player_bar_" + state + "_rtl", QSize(460, 56));
  }
}

// ---- the platform's player against the local service ----------------------------------------

namespace {

// Global because Qt takes a plain function as its message handler, which cannot carry a pointer to
// the fixture.
QStringList g_logged;
// Keeps the text and passes nothing on, so Qt's messages are not printed while this handler is
// installed.
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

// Uploads a recording of 120 s for each test and collects Qt's messages while the test runs, so
// that a test can check what the player made Qt log.
class RealPlayerTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    registerDevice();
    const QString wav = files.filePath("1717171717171.wav");
    QFile file(wav);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    audio = apitest::wavOfSeconds(120);
    file.write(audio);
    // Closed before the upload so that all buffered bytes are in the file when it is read.
    file.close();
    const auto upload = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt));
    ASSERT_TRUE(upload.ok()) << apitest::describe(upload.error);
    meetingId = *upload.value;
    svc().clearRequests();
    window.resize(460, 200);
    window.show();
    g_logged.clear();
    previousHandler = qInstallMessageHandler(keepLog);
  }
  void TearDown() override {
    // Restored before the base fixture ends. If SetUp stopped early, the pointer is still null,
    // which makes Qt use its default handler.
    qInstallMessageHandler(previousHandler);
    ApiFixture::TearDown();
  }
  // No length is passed, so the total shown has to come from the player. The window owns the bar,
  // though a test may delete it sooner.
  AudioPlayerBar* openBar() {
    AudioPlayerBar::Options options;
    options.url = QUrl(api().downloads().audioUrl(meetingId));
    // Only counts, unlike the scripted bar's callback: the bar stays, and a test can still look at
    // it after a failure.
    options.onUnavailable = [this] { ++unavailable; };
    auto* bar = new AudioPlayerBar(options, &window);
    bar->setGeometry(0, 0, 460, 56);
    return bar;
  }
  void expectTokenNeverLogged() {
    for (const QString& line : g_logged) EXPECT_FALSE(line.contains(*api().session().token())) << line.toStdString();
  }

  QTemporaryDir files;
  // Kept after the upload because the seek test compares the ranges asked for with its size.
  QByteArray audio;
  QString meetingId;
  QWidget window;
  int unavailable = 0;
  QtMessageHandler previousHandler = nullptr;
};

}  // namespace

TEST_F(RealPlayerTest, StreamsTheRecordingAndSeeksByRange) {
  AudioPlayerBar* bar = openBar();
  // Either outcome ends the wait, so a failed load shows at once in the next check and not after
  // the full 20 s.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !AudioPlayerBarTestPeer::loading(bar) || unavailable > 0; }, 20000));
  ASSERT_EQ(unavailable, 0);
  // The length is waited for separately, as the player may learn it later than the moment the load
  // ends.
  ASSERT_TRUE(qvtest::waitUntil([&] { return AudioPlayerBarTestPeer::player(bar)->duration().has_value(); }, 10000));
  EXPECT_NEAR(double(AudioPlayerBarTestPeer::player(bar)->duration()->count()), 120'000.0, 100.0);
  EXPECT_EQ(AudioPlayerBarTestPeer::totalLabel(bar)->text(), "2:00");

  // Forgets the requests of the load, so only those sent after the seek can satisfy the search
  // below.
  svc().clearRequests();
  // 90 of 120 s is three quarters in. The search accepts any range that starts past the half,
  // which leaves the player room to begin reading before the exact place.
  bar->seekTo(90.0);
  // The middle of the file is asked for by a range from the service, which answers part of it.
  const auto rangeIntoTheMiddle = [&] {
    for (const auto& r : logged("GET", "/api/meetings/*")) {
      const QString range = QString::fromStdString(r.header("Range"));
      if (!range.startsWith("bytes=")) continue;
      // "bytes=500-999" gives 500. A range without a start, such as "bytes=-500", gives 0 and so
      // does not count.
      const qint64 first = range.mid(6).section('-', 0, 0).toLongLong();
      // 206 is HTTP's status for partial content: a service that ignored the range and sent the
      // whole file would answer 200.
      if (first >= audio.size() / 2 && r.status == 206) return true;
    }
    return false;
  };
  EXPECT_TRUE(qvtest::waitUntil(rangeIntoTheMiddle, 10000));
  // Deleted before the log is checked, so that what Qt logs while the player shuts down is checked
  // too.
  delete bar;
  expectTokenNeverLogged();
}

TEST_F(RealPlayerTest, LeavingWhileTheRecordingLoadsSaysNothing) {
  delete openBar();     // the bar and its player go while the load runs
  qvtest::runQueued();  // the load's end, which the player's going completes, has had its turn
  EXPECT_EQ(unavailable, 0);
  EXPECT_TRUE(messageShown(&window).isEmpty());
}

TEST_F(RealPlayerTest, ADeletedRecordingIsReportedAsNoLongerStored) {
  // Removed before the bar opens, so the player's first request already finds no recording.
  ASSERT_TRUE(run(api().meetings().deleteAudio(meetingId)).ok());
  QPointer<AudioPlayerBar> bar = openBar();
  ASSERT_TRUE(qvtest::waitUntil([&] { return unavailable > 0; }, 20000));
  // Gives a second report the chance to arrive, so that the count of one means it was told once.
  qvtest::runQueued();
  EXPECT_EQ(unavailable, 1);
  // A failed load does not end the loading state: the bar never offers its controls, and removing
  // it is left to the owner's callback.
  EXPECT_TRUE(AudioPlayerBarTestPeer::loading(bar));
  EXPECT_TRUE(messageShown(&window).contains(l10n(&window)->recordingNoLongerStored()));
  expectTokenNeverLogged();
}
