#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include "api/models/processing_progress.h"
#include "features/recording/processing_options_sheet.h"
#include "l10n/eta_text.h"
#include "l10n/l10n.h"
#include "store/folders.h"
#include "store/local_store.h"
#include "store/pending_imports.h"
#include "store/prefs.h"
#include "store/recording_journal.h"

namespace {

class Stores : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::useTemporaryFile();
    setFolderRootForTest(dir.path());
  }
  void TearDown() override { setFolderRootForTest({}); }

  QString file(const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path;
  }

  QTemporaryDir dir;
};

// A 16 kHz mono 16-bit WAV of `samples` samples, as the capture plugin writes it.
QByteArray wavOf(quint32 samples) {
  QByteArray bytes;
  const auto u32 = [&bytes](quint32 v) {
    for (int i = 0; i < 4; ++i) bytes.append(char(v >> (8 * i)));
  };
  const auto u16 = [&bytes](quint16 v) {
    bytes.append(char(v));
    bytes.append(char(v >> 8));
  };
  bytes.append("RIFF");
  u32(36 + 2 * samples);
  bytes.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(16000);
  u32(32000);
  u16(2);
  u16(16);
  bytes.append("data");
  u32(2 * samples);
  bytes.append(QByteArray(int(2 * samples), '\x11'));
  return bytes;
}

}  // namespace

TEST_F(Stores, TheJournalReportsAnInterruptedRecordingOnce) {
  EXPECT_FALSE(takeOrphanedRecording());

  const QString wav = file("1700000000000.wav", wavOf(16000));
  file("1700000000000-p2.wav", wavOf(8000));
  file("1700000000000-p3.wav", wavOf(1));
  markRecordingStarted(wav, QDateTime::currentDateTime().addSecs(-90));
  EXPECT_EQ(Prefs::getString("live_recording").left(9), "{\"path\":\"");
  markRecordingSegment(3);
  auto orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->segments, 3);
  EXPECT_TRUE(orphan->recoverable);
  EXPECT_NEAR(orphan->recordedSec(), 90, 2);
  EXPECT_FALSE(Prefs::contains("live_recording")) << "out of the journal at once";

  // Not reported yet (the program ended while its recovery still ran): the next start takes it
  // again, before the entry of a recording made meanwhile.
  markRecordingStarted(dir.filePath("1700000000002.wav"));
  orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->path, wav);
  EXPECT_EQ(orphan->segments, 3);
  markOrphanReported();
  orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->path, dir.filePath("1700000000002.wav"));
  markOrphanReported();
  EXPECT_FALSE(takeOrphanedRecording()) << "each reported once";

  // Still in its first segment: no WAV yet, nothing to recover.
  markRecordingStarted(dir.filePath("missing.wav"));
  orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_FALSE(orphan->recoverable);
  markOrphanReported();

  // After a clean end, a segment switch writes nothing.
  markRecordingStarted(wav);
  clearRecordingJournal();
  markRecordingSegment(2);
  EXPECT_FALSE(Prefs::contains("live_recording"));

  const struct {
    const char* stored;
    std::optional<int> segments;
  } entries[] = {
      {"not json", std::nullopt},
      {R"({"path":"/x.wav","started_at":"yesterday","segments":1})", std::nullopt},
      {R"({"path":7,"started_at":"2024-05-01T10:00:00.000","segments":1})", std::nullopt},
      {R"({"path":"/x.wav","started_at":"2024-05-01T10:00:00.000"})", 1},
      {R"({"path":"/x.wav","started_at":"2024-05-01T10:00:00.000","segments":2.7})", 2},
  };
  for (const auto& e : entries) {
    Prefs::setString("live_recording", e.stored);
    orphan = takeOrphanedRecording();
    EXPECT_EQ(orphan.has_value(), e.segments.has_value()) << e.stored;
    if (orphan && e.segments) { EXPECT_EQ(orphan->segments, *e.segments) << e.stored; }
    EXPECT_FALSE(Prefs::contains("live_recording")) << e.stored;
    markOrphanReported();
  }
}

// A report waits (the start that took it ended before it went out) when a second recording is cut
// off too: the next start reports the older one first, and the second's entry must not be lost to
// the journal of a recording made after that start, however many starts each report takes.
TEST_F(Stores, EveryInterruptedRecordingIsReportedOnceWhileOlderReportsWait) {
  const QString first = file("1700000000001.wav", wavOf(16000));
  const QString second = dir.filePath("1700000000002.wav");  // cut off in its first segment
  const QString third = dir.filePath("1700000000003.wav");
  markRecordingStarted(first);
  ASSERT_TRUE(takeOrphanedRecording());  // the next start takes it, and ends before its report
  markRecordingStarted(second);          // a recording of that run, cut off too
  markRecordingSegment(2);

  auto orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->path, first) << "the oldest report first";
  markOrphanReported();
  markRecordingStarted(third);  // recorded after that start, before any other report went out
  clearRecordingJournal();      // and ended cleanly

  orphan = takeOrphanedRecording();
  ASSERT_TRUE(orphan) << "the second interrupted recording is reported as well";
  EXPECT_EQ(orphan->path, second);
  EXPECT_EQ(orphan->segments, 2);
  EXPECT_FALSE(orphan->recoverable);
  markOrphanReported();
  EXPECT_FALSE(takeOrphanedRecording()) << "each reported once";
  EXPECT_FALSE(Prefs::contains("orphaned_recording"));

  // A report an older version kept waiting (the journal's entry alone, or an unreadable one) is
  // still taken, before the journal's entry; the unreadable one is dropped.
  const struct {
    const char* waiting;
    QStringList taken;
  } kept[] = {
      {R"({"path":"/a.wav","started_at":"2024-05-01T10:00:00.000","segments":1})", {"/a.wav", "/b.wav"}},
      {"not json", {"/b.wav"}},
  };
  for (const auto& k : kept) {
    Prefs::setString("orphaned_recording", k.waiting);
    markRecordingStarted("/b.wav");
    QStringList taken;
    while ((orphan = takeOrphanedRecording())) {
      taken << orphan->path;
      markOrphanReported();
    }
    EXPECT_EQ(taken, k.taken) << k.waiting;
  }
}

TEST_F(Stores, LocalStoreKeepsOneFilePerMeetingAndListsTheLatestFirst) {
  LocalStore& store = LocalStore::instance();
  EXPECT_THROW(store.save(QJsonObject{{"title", "x"}}), std::invalid_argument);
  EXPECT_THROW(store.save(QJsonObject{{"id", ""}}), std::invalid_argument);

  store.save({{"id", "m1"}, {"purged", "true"}, {"started_at", "2024-05-01T18:00:00Z"}});
  store.save({{"id", "m2"}, {"purged", true}, {"started_at", "2024-05-02T09:00:00Z"}});
  store.save({{"id", "m3"}});
  auto m1 = store.read("m1");
  ASSERT_TRUE(m1);
  EXPECT_EQ(m1->value("purged"), QJsonValue(false)) << "only the boolean true counts";
  EXPECT_TRUE(m1->value("saved_at").toString().endsWith('Z'));
  EXPECT_EQ(store.read("m2")->value("purged"), QJsonValue(true));

  // Ids that differ only in unsafe characters never share a file.
  EXPECT_EQ(LocalStore::fileNameFor("m-1_x"), "m-1_x.json");
  EXPECT_TRUE(LocalStore::fileNameFor("a/b:c").startsWith("a_b_c-"));
  store.save({{"id", "a/b"}, {"title", "slash"}});
  store.save({{"id", "a:b"}, {"title", "colon"}});
  EXPECT_EQ(store.read("a/b")->value("title"), "slash");
  EXPECT_EQ(store.read("a:b")->value("title"), "colon");
  EXPECT_FALSE(store.read("a_b")) << "a file of another meeting is not its record";

  file("documents/local_meetings/m1.json.tmp", "{\"id\":\"tmp\"}");
  file("documents/local_meetings/broken.json", "{");
  QStringList order;
  for (const auto& r : store.list()) order << r.value("id").toString();
  ASSERT_EQ(order.size(), 5);
  EXPECT_EQ(order.mid(0, 2), (QStringList{"m2", "m1"}));

  store.markPurged("unknown");
  EXPECT_FALSE(store.read("unknown"));
  store.markPurged("m1");
  EXPECT_EQ(store.read("m1")->value("purged"), QJsonValue(true));
  store.remove("m1");
  EXPECT_FALSE(store.read("m1"));
}

TEST_F(Stores, LocalRecordsAreReadOnceThenFollowTheStoresOwnWrites) {
  LocalStore& store = LocalStore::instance();
  QDir().mkpath(dir.filePath("documents/local_meetings"));
  file("documents/local_meetings/m1.json", R"({"id":"m1","started_at":"2024-05-01T18:00:00Z"})");
  file("documents/local_meetings/m2.json", R"({"id":"m2","started_at":"2024-05-02T09:00:00Z"})");
  const auto ids = [](const QList<QJsonObject>& records) {
    QStringList out;
    for (const auto& r : records) out << r.value("id").toString();
    return out;
  };
  // Read on a worker the first time; both ways give the same list.
  EXPECT_EQ(ids(QCoro::waitFor(store.listAsync())), (QStringList{"m2", "m1"}));
  EXPECT_EQ(ids(store.list()), (QStringList{"m2", "m1"}));

  // Kept in memory: a file that appears behind the store's back is not read again ...
  file("documents/local_meetings/other.json", R"({"id":"other"})");
  // ... while every change made through the store shows at once, on disk and in memory.
  store.save({{"id", "m3"}, {"started_at", "2024-05-03T09:00:00Z"}});
  store.markPurged("m2");
  store.remove("m1");
  EXPECT_EQ(ids(QCoro::waitFor(store.listAsync())), (QStringList{"m3", "m2"}));
  EXPECT_EQ(store.read("m2")->value("purged"), QJsonValue(true));
  EXPECT_FALSE(store.read("m1"));
  EXPECT_FALSE(QFile::exists(dir.filePath("documents/local_meetings/m1.json")));
}

TEST_F(Stores, PendingImportsAreTakenOnceAndOnlyWhileTheirFilesExist) {
  const QString kept = file("a.m4a", "x");
  savePendingImports({kept, dir.filePath("gone.mp3")});
  EXPECT_EQ(takePendingImports(), QStringList{kept});
  EXPECT_TRUE(takePendingImports().isEmpty());
  savePendingImports({kept});
  savePendingImports({});
  EXPECT_FALSE(Prefs::contains("pending_import_paths"));
}

TEST_F(Stores, RememberedProcessingOptions) {
  EXPECT_FALSE(savedProcessingOptions());
  rememberProcessingOptions({QStringLiteral("German"), QStringLiteral("now")});
  EXPECT_EQ(savedProcessingOptions(), (ProcessingOptions{QStringLiteral("German"), QStringLiteral("now")}));
  Prefs::setString("proc_opts_tier", "later");
  EXPECT_EQ(savedProcessingOptions()->tier, "now");
  rememberProcessingOptions({std::nullopt, QStringLiteral("now")});
  EXPECT_FALSE(Prefs::contains("proc_opts_language"));
  forgetProcessingOptions();
  EXPECT_FALSE(savedProcessingOptions());
  EXPECT_TRUE(Prefs::contains("proc_opts_tier"));
}

TEST(ProcessingProgress, Estimates) {
  EXPECT_NEAR(liveEtaSec(QDateTime::currentDateTimeUtc().addSecs(-90), 100), 30, 0.01);
  EXPECT_NEAR(liveEtaSec(QDateTime::currentDateTimeUtc().addSecs(-10), 100), 90, 0.1);
  EXPECT_DOUBLE_EQ(processingProgress(40, 10), 0.4);
  EXPECT_DOUBLE_EQ(processingProgress(10, 10), 0.5);
  EXPECT_DOUBLE_EQ(processingProgress(3600, 1e9), 0.95);
  EXPECT_DOUBLE_EQ(processingProgress(3600, 0), 0);

  auto t = systemL10n();
  EXPECT_FALSE(etaLabel(std::nullopt));
  EXPECT_EQ(etaLabel(59.9), t->readyUnderMinute());
  EXPECT_EQ(etaLabel(60), t->readyInAboutMin(1));
  EXPECT_EQ(etaLabel(61), t->readyInAboutMin(2));
  EXPECT_EQ(etaLabel(3600), t->readyInAboutH(1));
  EXPECT_EQ(etaLabel(3601), t->readyInAboutHM(1, 1));
}

// Only audio that was checked to be whole is called recoverable: a first segment whose header's
// sizes agree with the file, with samples, and with nothing of an unfinished mixdown beside it. A
// recording interrupted after a segment switch is recoverable whatever its last segment left.
TEST_F(Stores, OnlyAWholeWavIsCalledRecoverable) {
  const QByteArray whole = wavOf(1600);
  QByteArray riffTooShort = whole;
  riffTooShort[4] = char(riffTooShort[4] - 2);
  const struct {
    const char* name;
    QByteArray content;
    const char* beside;  // a file left beside the WAV, or none
    int segments;
    bool recoverable;
  } cases[] = {
      {"whole", whole, nullptr, 1, true},
      {"cut short", whole.left(whole.size() - 10), nullptr, 1, false},
      {"longer than its header says", whole + QByteArray(4, 'x'), nullptr, 1, false},
      {"RIFF size wrong", riffTooShort, nullptr, 1, false},
      {"no samples", wavOf(0), nullptr, 1, false},
      {"not a WAV", QByteArray(200, 'x'), nullptr, 1, false},
      {"empty", QByteArray(), nullptr, 1, false},
      // A header that agrees over a track being mixed into its own space.
      {"in-place mixdown record beside", whole, ".mixing", 1, false},
      {"system track beside", whole, ".system.pcm", 1, false},
      {"microphone track beside", whole, ".mic.pcm", 1, false},
      {"second segment missing", whole, nullptr, 2, true},
      {"killed just after a switch: the second segment's tracks beside", whole, "-p2.system.pcm", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    const QString wav = file("1700000000001.wav", c.content);
    if (c.beside) file(QStringLiteral("1700000000001") + c.beside, "x");
    EXPECT_EQ(recordingAudioComplete(wav), c.recoverable);
    markRecordingStarted(wav);
    markRecordingSegment(c.segments);
    const auto orphan = takeOrphanedRecording();
    ASSERT_TRUE(orphan);
    markOrphanReported();
    EXPECT_EQ(orphan->recoverable, c.recoverable);
  }
  EXPECT_FALSE(recordingAudioComplete(dir.filePath("absent.wav")));
}
