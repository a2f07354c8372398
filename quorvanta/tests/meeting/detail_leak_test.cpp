// Opening and closing a meeting leaves nothing behind: every object the screen made is gone and
// the heap is back where it was, however often the meeting was opened.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPixmapCache>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_HEAP_BY_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QV_HEAP_BY_SANITIZER 1
#endif
#if defined(QV_HEAP_BY_SANITIZER)
#include <sanitizer/allocator_interface.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/async.h"
#include "features/app_context.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/player/audio_player_bar.h"
#include "store/pref_keys.h"
#include "tests/meeting/audio_player_bar_test_peer.h"
#include "tests/meeting/detail_screen_test_peer.h"
#include "tests/support/api_fixture.h"

// Qt's table of hooks for tools that follow objects (QtCore exports it; its header is private).
QT_BEGIN_NAMESPACE
extern quintptr Q_CORE_EXPORT qtHookData[];
QT_END_NAMESPACE

using apitest::ApiFixture;
using apitest::run;
using Peer = DetailScreenTestPeer;

namespace {

// Indices into qtHookData.
constexpr int kHookAddObject = 3;
constexpr int kHookRemoveObject = 4;

// Every QObject made while a census runs and still alive. The player's threads make objects too.
std::mutex g_objectsLock;
QSet<QObject*>& liveObjects() {
  static QSet<QObject*> objects;
  return objects;
}

void addObject(QObject* object) {
  const std::lock_guard lock(g_objectsLock);
  liveObjects().insert(object);
}
void removeObject(QObject* object) {
  const std::lock_guard lock(g_objectsLock);
  liveObjects().remove(object);
}

// Follows the creation and destruction of QObjects for its lifetime.
class ObjectCensus {
 public:
  ObjectCensus() {
    {
      const std::lock_guard lock(g_objectsLock);
      liveObjects().clear();
    }
    _previousAdd = qtHookData[kHookAddObject];
    _previousRemove = qtHookData[kHookRemoveObject];
    qtHookData[kHookAddObject] = reinterpret_cast<quintptr>(&addObject);
    qtHookData[kHookRemoveObject] = reinterpret_cast<quintptr>(&removeObject);
  }
  ~ObjectCensus() {
    qtHookData[kHookAddObject] = _previousAdd;
    qtHookData[kHookRemoveObject] = _previousRemove;
    const std::lock_guard lock(g_objectsLock);
    liveObjects().clear();
  }
  // The objects made since the census started and still alive, by class.
  static std::map<std::string, int> byClass() {
    const std::lock_guard lock(g_objectsLock);
    std::map<std::string, int> out;
    for (QObject* o : liveObjects()) ++out[o->metaObject()->className()];
    return out;
  }
  static qsizetype count() {
    const std::lock_guard lock(g_objectsLock);
    return liveObjects().size();
  }

 private:
  quintptr _previousAdd;
  quintptr _previousRemove;
};

// Bytes of heap in use (zero where the allocator does not tell). Qt's pixmap cache is emptied
// first: it keeps what the style and the icons painted, under keys that every new widget's
// palette and every new icon make anew, up to its own limit (10 MB), and hands it back then.
size_t heapInUse() {
  QPixmapCache::clear();
#if defined(QV_HEAP_BY_SANITIZER)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#else
  return 0;
#endif
}

std::string describe(const std::map<std::string, int>& classes) {
  std::string out;
  for (const auto& [name, n] : classes) out += name + " ×" + std::to_string(n) + "\n";
  return out;
}

class DetailLeakFixture : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    prefs::preferredLanguage.set(QStringLiteral("original"));
    registerDevice();
    AppContext::install(&navigator, AppContext::shipped());
    navigator.resize(460, 900);
    navigator.setRoot(new QWidget);
    navigator.show();
  }

  QString upload(int seconds = 120) {
    const QString wav = files.filePath(QStringLiteral("1717171717171.wav"));
    QFile file(wav);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavOfSeconds(seconds));
    file.close();
    const auto outcome = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt));
    EXPECT_TRUE(outcome.ok()) << apitest::describe(outcome.error);
    return outcome.ok() ? *outcome.value : QString();
  }

  // Opens the meeting, waits until it is shown with all it loads, closes it and waits until
  // the screen is gone.
  void openAndClose(const QString& id) {
    spawn(openDetailScreen(&navigator, id));
    QPointer<DetailScreen> screen = qobject_cast<DetailScreen*>(navigator.currentWidget());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(qvtest::waitUntil(
        [&] {
          // The recording loaded, or found unplayable (wine's player streams no http: address).
          AudioPlayerBar* bar = Peer::playerBar(screen);
          const bool playerSettled = bar ? !AudioPlayerBarTestPeer::loading(bar) : Peer::state(screen).audioGone;
          return Peer::views(screen)->currentIndex() == 2 && Peer::state(screen).meetings &&
                 !Peer::state(screen).talkShares.isEmpty() && playerSettled;
        },
        20000));
    ASSERT_TRUE(navigator.pop());
    ASSERT_TRUE(qvtest::waitUntil([&] {
      // The test runs outside an event loop: deferred deletions are carried out here.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return screen.isNull();
    }));
    svc().clearRequests();
  }

  QTemporaryDir files;
  Navigator navigator;
};

}  // namespace

TEST_F(DetailLeakFixture, OpeningAndClosingAMeetingLeavesNothingBehind) {
  const QString id = upload();
  ASSERT_TRUE(qvtest::waitUntil([&] {
    const auto meeting = run(api().meetings().getMeeting(id));
    return meeting.ok() && meeting.value->status == qv::MeetingStatus::Ready;
  }));
  // Warm up: what Qt and the client make once (fonts, styles, the service's connection, caches).
  for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(openAndClose(id));

  ObjectCensus census;
  const qsizetype topLevels = QApplication::topLevelWidgets().size();
  constexpr int kRounds = 50;
  constexpr int kWindow = 5;  // openings per measured window
  std::vector<long long> heapAt;  // the heap in use at the start of each window of the second half
  for (int i = 0; i < kRounds; ++i) {
    // The first half settles what grows once more (the style's and the fonts' caches); a leak
    // shows in the second as much as in the first.
    if (i >= kRounds / 2 && (i - kRounds / 2) % kWindow == 0) heapAt.push_back((long long)heapInUse());
    ASSERT_NO_FATAL_FAILURE(openAndClose(id));
  }

  // A screen's waits may end a moment after it closed; then every object it made is gone. Qt
  // keeps a few of its own for reuse (the service's connection, gesture recognisers): far fewer
  // than one per opening.
  constexpr qsizetype kQtOwn = 10;
  EXPECT_TRUE(qvtest::waitUntil([] {
    // Waits resume from the event loop, and deferred deletions are carried out here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ObjectCensus::count() <= kQtOwn;
  }))
      << ObjectCensus::count() << " objects outlived their screens:\n" << describe(ObjectCensus::byClass());
  EXPECT_EQ(QApplication::topLevelWidgets().size(), topLevels);

  // The service runs in this program and keeps a log line per request: a few kB per opening
  // besides what a leak would keep. A leak grows the heap in every window alike, whereas a block
  // that merely happens to be alive when the heap is read (a network buffer, an image being
  // painted on a busy machine) shows in one or two: the median window is the measure.
  heapAt.push_back((long long)heapInUse());
  std::vector<long long> grown;
  QStringList shown;
  for (size_t w = 1; w < heapAt.size(); ++w) {
    grown.push_back(heapAt[w] - heapAt[w - 1]);
    shown << QString::number(grown.back());
  }
  std::vector<long long> sorted = grown;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const long long median = sorted[sorted.size() / 2];
  constexpr long long kBoundPerOpening = 16 * 1024;
  EXPECT_LT(median, kBoundPerOpening * kWindow)
      << median / kWindow << " bytes per opening in the median window; by window: " << shown.join(", ").toStdString();
}
