// The meeting screen against the local service: loading (processing to ready, the task focus,
// overlapping loads), the processing estimate, transcript fixes, speaker naming, languages, a
// recording made through the recorder, and renderings of its views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include "api/api.h"
#include "app/app_routes.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/meeting/detail/detail_actions.h"
#include "features/meeting/detail/detail_model.h"
#include "features/meeting/detail/detail_processing_view.h"
#include "features/meeting/detail/detail_screen.h"
#include "features/meeting/detail/detail_sheets.h"
#include "features/meeting/detail/minutes_tab.h"
#include "features/meeting/detail/transcript_view.h"
#include "features/meeting/edit/edit_minutes_screen.h"
#include "features/meeting/edit/fix_term_sheet.h"
#include "features/meeting/meeting_fields.h"
#include "features/meeting/player/audio_player_bar.h"
#include "features/meeting/quote_card.h"
#include "features/meeting/share/export_actions.h"
#include "features/people/participants_sheet.h"
#include "features/people/person_picker_sheet.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/toolkit_texts.h"
#include "platform/channels.h"
#include "store/folders.h"
#include "store/pref_keys.h"
#include "tests/meeting/audio_player_bar_test_peer.h"
#include "tests/meeting/detail_screen_test_peer.h"
#include "tests/meeting/edit_minutes_screen_test_peer.h"
#include "tests/meeting/fix_term_sheet_test_peer.h"
#include "tests/recording/recording_screen_test_peer.h"
#include "tests/support/accessibility_events.h"
#include "tests/support/api_fixture.h"
#include "tests/support/fake_capture_plugin.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_variants.h"
#include "tests/support/share_chooser_probe.h"
#include "tests/support/window_probe.h"
#include "ui/kit.h"
#include "ui/metrics.h"

using apitest::ApiFixture;
using apitest::run;
using Peer = DetailScreenTestPeer;

using qvtest::buttonWithText;

namespace m = ui::metrics;

namespace {

std::unique_ptr<AppLocalizations> english() { return l10nForPreferredLocales({AppLocale(QStringLiteral("en"))}); }

QJsonObject bodyOf(const quorvanta::service::LoggedRequest& request) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(request.body)).object();
}

QJsonArray segments(std::initializer_list<std::tuple<const char*, double, double>> list) {
  QJsonArray out;
  for (const auto& [speaker, start, end] : list)
    out.append(QJsonObject{{"speaker", speaker}, {"start", start}, {"end", end}, {"text", speaker}});
  return out;
}

// A registered device with one uploaded meeting, the screen opened on a navigator.
class DetailFixture : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    prefs::preferredLanguage.set(QStringLiteral("original"));
    registerDevice();
    navigator.resize(460, 900);
    navigator.setRoot(new QWidget);
    Routes::install(&navigator, appRoutes());
    AppContext context = AppContext::shipped();
    context.recording = session;
    AppContext::install(&navigator, std::move(context));
    navigator.show();
  }
  void TearDown() override {
    // The screens still open close, and what waits on them ends, before the next test.
    while (navigator.pop()) {
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
    svc().setProcessingDelay(std::chrono::milliseconds(200));
    ui::Theme::install(ui::Theme::Mode::Light);
    setInterfaceLocale(AppLocale(QStringLiteral("en")));
    ApiFixture::TearDown();
  }
  QString upload(int seconds = 120, UploadFields fields = {}) {
    const QString wav = files.filePath(QStringLiteral("%1.wav").arg(1717171717171 + uploads++));
    QFile file(wav);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(44 + seconds * 32000, 'a'));
    file.close();
    const auto outcome = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt, std::move(fields)));
    EXPECT_TRUE(outcome.ok()) << apitest::describe(outcome.error);
    return outcome.ok() ? *outcome.value : QString();
  }
  DetailScreen* open(const QString& id, std::optional<TaskFocus> focus = std::nullopt) {
    spawn(openDetailScreen(&navigator, id, focus));
    auto* screen = qobject_cast<DetailScreen*>(navigator.currentWidget());
    EXPECT_TRUE(screen);
    return screen;
  }
  bool readyOn(DetailScreen* screen) {
    return qvtest::waitUntil([&] { return Peer::views(screen)->currentIndex() == 2 && Peer::state(screen).meetings; },
                             8000);
  }
  std::string meetingPath(const QString& id) const { return "/api/meetings/" + id.toStdString(); }

  QTemporaryDir files;
  int uploads = 0;
  // The recording session of the context installed on the navigator, as the app installs it on its
  // window.
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
  Navigator navigator;
};

bool hasIsolates(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
}

// The names assistive technology reads under `root` that carry direction isolates, with their roles.
QStringList namesWithIsolates(QAccessibleInterface* root, int depth = 0) {
  QStringList found;
  if (!root || depth > 40) return found;
  if (const QString name = root->text(QAccessible::Name); hasIsolates(name))
    found << QStringLiteral("%1 (role %2)").arg(name).arg(int(root->role()));
  for (int i = 0; i < root->childCount(); ++i) found << namesWithIsolates(root->child(i), depth + 1);
  return found;
}

// Presses the button or row named `name` on the layer open over `window`, once it is there.
bool pressOnLayer(QWidget* window, const QString& name) {
  QAbstractButton* found = nullptr;
  const bool there = qvtest::waitUntil([&] {
    for (auto* layer : window->findChildren<ui::Overlay*>())
      if (layer->isOpen())
        for (auto* b : layer->findChildren<QAbstractButton*>())
          if (b->isVisibleTo(layer) && (b->accessibleName() == name || b->text() == name)) found = b;
    return found != nullptr;
  });
  if (there) found->click();
  return there;
}

// Presses, with the keyboard, the row named `name` of the sheet open over `window`, once it is there.
bool pressRowOnLayer(QWidget* window, const QString& name) {
  ui::Card* found = nullptr;
  const bool there = qvtest::waitUntil([&] {
    for (auto* layer : window->findChildren<ui::Overlay*>())
      if (layer->isOpen())
        for (auto* card : layer->findChildren<ui::Card*>())
          if (card->isVisibleTo(layer) && card->accessibleName() == name) found = card;
    return found != nullptr;
  });
  if (!there) return false;
  found->setFocus(Qt::TabFocusReason);
  QTest::keyClick(found, Qt::Key_Space);
  return true;
}

// A French translation on display, as a language picked shows one.
void showTranslation(DetailScreen* screen) {
  Peer::state(screen).translation = qv::MeetingTranslation::fromJson(
      QJsonObject{{"segment_texts", QJsonArray{"Traduit"}}, {"summary_json", QJsonObject{{"summary", "Traduit"}}}});
  Peer::state(screen).viewLanguage = QStringLiteral("French");
  Peer::refresh(screen);
}

// Presses the action of the screen's app bar named `name` once it is shown (a refresh makes the
// actions anew); false when none comes.
bool pressBarAction(DetailScreen* screen, const QString& name) {
  ui::IconButton* found = nullptr;
  const bool shown = qvtest::waitUntil([&] {
    for (auto* b : Peer::appBar(screen)->findChildren<ui::IconButton*>())
      if (b->accessibleName() == name && b->isVisible()) found = b;
    return found != nullptr;
  });
  if (shown) found->click();
  return shown;
}

// The texts of the labels on the sheet open over `window`; empty when none is open.
QStringList textsOnLayer(QWidget* window) {
  QStringList texts;
  for (auto* layer : window->findChildren<ui::Overlay*>())
    if (layer->isOpen())
      for (auto* label : layer->findChildren<QLabel*>())
        if (label->isVisibleTo(layer) && !label->text().isEmpty()) texts << label->text();
  return texts;
}

}  // namespace

TEST(ProcessingEstimate, HeadlineFractionAndEstimate) {
  const QDateTime now = QDateTime::currentDateTimeUtc();
  const auto started = [&](int secondsAgo) { return now.addSecs(-secondsAgo).toString(Qt::ISODate); };
  using H = ProcessingState::Headline;
  struct Case {
    const char* name;
    QJsonObject meeting;
    std::optional<double> eta;
    H headline;
    int minutes;
    std::optional<double> fraction;  // none: indeterminate
    bool etaLine;
  };
  const Case cases[] = {
      {"44 minutes", {{"duration_sec", 2640}, {"processing_started_at", started(0)}}, {}, H::Short, 44, 0.0, false},
      {"45 minutes", {{"duration_sec", 2641}, {"processing_started_at", started(0)}}, {}, H::Long, 45, 0.0, false},
      {"30 s estimate after 30 s", {{"processing_started_at", started(30)}}, 30.0, H::Short, 0, 0.5, true},
      {"600 s against a 30 s estimate", {{"processing_started_at", started(600)}}, 30.0, H::Short, 0, 0.95, true},
      {"overnight", {{"processing_tier", "later"}, {"duration_sec", 3600}}, 900.0, H::Later, 60, std::nullopt, true},
      {"started in the future", {{"processing_started_at", started(-90)}}, 30.0, H::Short, 0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessingState s =
        processingState(qv::Meeting::fromJson(c.meeting), c.eta, c.eta ? std::optional(now) : std::nullopt, now, now);
    EXPECT_EQ(s.headline, c.headline);
    EXPECT_EQ(s.minutes, c.minutes);
    ASSERT_EQ(s.fraction.has_value(), c.fraction.has_value());
    if (c.fraction) EXPECT_NEAR(*s.fraction, *c.fraction, 0.01);
    EXPECT_EQ(s.liveEta.has_value(), c.etaLine);
  }
  // Without an estimate the fraction follows the recording's length: 30 s of a 60 s recording.
  const ProcessingState fallback =
      processingState(qv::Meeting::fromJson({{"duration_sec", 60}, {"processing_started_at", started(15)}}),
                      std::nullopt, std::nullopt, now, now);
  EXPECT_NEAR(*fallback.fraction, 0.5, 0.01);

  const auto t = english();
  EXPECT_EQ(fmtDuration(*t, 45), t->durationMinutesAdj(45));
  EXPECT_EQ(fmtDuration(*t, 60), t->durationHoursAdj(1));
  EXPECT_EQ(fmtDuration(*t, 75), t->durationHoursMinutes(1, 15));
  EXPECT_EQ(fmtDuration(*t, 120), t->durationHoursAdj(2));
}

TEST(TranscriptHelpers, TranslationMarksColoursClocksAndSpeakers) {
  const qv::Meeting meeting = qv::Meeting::fromJson(QJsonObject{
      {"transcript_json",
       QJsonObject{
           {"segments", segments({{"Speaker 2", 0, 10}, {"Speaker 10", 14, 20}, {"Speaker 2", 4503.6, 4510}})}}}});
  const qv::Meeting original = meeting;
  // A translation with fewer texts than segments changes only the first ones, never the meeting.
  const QList<qv::Segment> shown = segmentsOnDisplay(
      meeting, qv::MeetingTranslation::fromJson(QJsonObject{{"segment_texts", QJsonArray{"zwei", "zehn"}}}));
  EXPECT_EQ(shown[0].text, "zwei");
  EXPECT_EQ(shown[1].text, "zehn");
  EXPECT_EQ(shown[2].text, "Speaker 2");
  EXPECT_EQ(meeting, original);

  const QList<qv::Segment>& s = meeting.segments;
  const auto marks = [](const QJsonValue& list) { return qv::Meeting::fromJson({{"marks", list}}).marks; };
  EXPECT_EQ(markedSegments(marks(QJsonArray{12.0}), s), QSet<int>{0}) << "equal distance: the earlier segment";
  EXPECT_EQ(markedSegments(marks(QJsonArray{12.5, "x", 4600}), s), (QSet<int>{1, 2}));
  EXPECT_TRUE(markedSegments(marks(QJsonValue()), s).isEmpty());

  EXPECT_EQ(startClock(s[2]), "75:04");
  EXPECT_EQ(startClock(qv::Segment{}), "0:00");
  const std::pair<const char*, QRgb> colours[] = {{"Speaker 1", 0xFF4F46E5},
                                                  {"Speaker 7", 0xFF4F46E5},
                                                  {"Speaker 2", 0xFF0D9488},
                                                  {"Speaker 0", 0xFF15803D},
                                                  {"Host", 0xFF4F46E5}};
  for (const auto& [label, rgb] : colours) EXPECT_EQ(speakerColor(label).rgba(), rgb) << label;

  EXPECT_EQ(speakerLabels(meeting), (QStringList{"Speaker 2", "Speaker 10"})) << "in the order they first speak";
  EXPECT_EQ(speakerCandidates(meeting, "Speaker 2"), QStringList{"Speaker 10"});
  EXPECT_TRUE(speakerCandidates(
                  qv::Meeting::fromJson({{"transcript_json", QJsonObject{{"segments", segments({{"A", 0, 1}})}}}}), "A")
                  .isEmpty());
}

namespace {

// A window showing a transcript of two segments whose recording can be played, active.
struct TranscriptWindow {
  TranscriptWindow() {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(view);
    window.resize(460, 600);
    view->transcriptModel()->setRows(rows, QStringLiteral("Tap a name to rename"), true, true);
    window.show();
    QApplication::setActiveWindow(&window);
  }
  QWidget window;
  TranscriptView* view = new TranscriptView;
  const QList<TranscriptRow> rows{TranscriptRow{"S1", "Ana", Qt::darkCyan, "0:00", 0, false, "Hello."},
                                  TranscriptRow{"S2", "Bo", Qt::darkRed, "1:05", 65, false, "The budget is late."}};
};

}  // namespace

// While the recording can be played, Tab goes from a segment's row to its ▶ time chip, which Space
// and Enter press.
TEST(TranscriptKeys, TabReachesTheTimeChipOfTheCurrentSegment) {
  TranscriptWindow shown;
  TranscriptView* view = shown.view;
  const QList<TranscriptRow>& rows = shown.rows;
  QSignalSpy seeks(view, &TranscriptView::seekRequested);
  QSignalSpy fixes(view, &TranscriptView::fixRequested);
  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->model()->index(2, 0));
  QTest::keyClick(view, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), view);
  ASSERT_TRUE(view->focusedRowControl());
  EXPECT_EQ(view->focusedRowControl()->name, QStringLiteral("Play recording, 1:05"));
  EXPECT_EQ(view->focusedRowControl()->rect, view->clockRect(1));
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_EQ(seeks.count(), 1);
  EXPECT_EQ(seeks[0][0].toDouble(), 65);
  EXPECT_EQ(fixes.count(), 0);
  // Without the recording there is no chip to reach.
  view->transcriptModel()->setRows(rows, QStringLiteral("Tap a name to rename"), false, true);
  view->setCurrentIndex(view->model()->index(2, 0));
  QTest::keyClick(view, Qt::Key_Tab);
  EXPECT_FALSE(view->focusedRowControl());
}

// The time chip with the keyboard on it, in every look.
TEST(TranscriptKeys, TheFocusedTimeChipRenderings) {
  qvtest::inEveryLook([](const qvtest::Look& look) {
    QWidget window;
    window.setLayoutDirection(QString::fromLatin1(look.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(&window);
    auto* view = new TranscriptView;
    column->addWidget(view);
    QList<TranscriptRow> rows;
    rows << TranscriptRow{"S1", "Ana", speakerColor("S1"), "0:00", 0, false, "Hello, shall we start with the budget?"}
         << TranscriptRow{"S2", "Bo", speakerColor("S2"), "1:05", 65, false, "The budget is late; I will send it Friday."};
    view->transcriptModel()->setRows(rows, QStringLiteral("Tap a name to rename"), true, true);
    window.resize(look.size);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(2, 0));
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_TRUE(view->focusedRowControl());
    const QRect chip(view->viewport()->mapTo(&window, view->focusedRowControl()->rect.topLeft()),
                     view->focusedRowControl()->rect.size());
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QWidget* ring = ui::focusRingOf(&window);
      return ring && ring->isVisible() && ring->geometry().contains(chip);
    }));
    qvtest::renderToPng(&window, QStringLiteral("meeting_transcript_chip_focus%1").arg(QLatin1String(look.suffix)), look.size);
  });
}

// With the keyboard on a ▶ chip, assistive technology hears the chip: a button inside its
// segment's row (each segment's row holds its chip), focused while its row is not.
TEST(TranscriptKeys, TheFocusedTimeChipIsHeardInsideItsRow) {
  TranscriptWindow shown;
  TranscriptView* view = shown.view;
  const QList<TranscriptRow>& rows = shown.rows;
  const qvtest::HeardAccessibility heard;
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->childCount(), 3);
  for (int row = 1; row < 3; ++row) {
    QAccessibleInterface* item = list->child(row);
    ASSERT_EQ(item->childCount(), 1) << "the chip is in its row";
    EXPECT_EQ(item->child(0)->role(), QAccessible::Button);
    EXPECT_EQ(item->child(0)->parent(), item);
  }
  EXPECT_EQ(list->child(2)->child(0)->text(QAccessible::Name), QStringLiteral("Play recording, 1:05"));

  view->setFocus(Qt::TabFocusReason);
  view->setCurrentIndex(view->model()->index(2, 0));
  EXPECT_EQ(list->focusChild(), list->child(2)) << "the row, while the row has the keyboard";
  EXPECT_TRUE(list->child(2)->state().focused);
  QTest::keyClick(view, Qt::Key_Tab);
  ASSERT_TRUE(view->focusedRowControl());
  QAccessibleInterface* chip = list->focusChild();
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip, list->child(2)->child(0));
  EXPECT_EQ(chip->role(), QAccessible::Button);
  EXPECT_EQ(chip->text(QAccessible::Name), QStringLiteral("Play recording, 1:05"));
  EXPECT_TRUE(chip->state().focused);
  EXPECT_FALSE(list->child(2)->state().focused) << "the row is not what has the keyboard";
  ASSERT_FALSE(heard.events().isEmpty());
  EXPECT_EQ(heard.events().last().type, QAccessible::Focus);
  EXPECT_EQ(heard.events().last().part, chip) << "the focus is told for the chip in the tree";
  QTest::keyClick(view, Qt::Key_Backtab);
  EXPECT_EQ(list->focusChild(), list->child(2));
  EXPECT_FALSE(chip->state().focused);

  // Without the recording the rows hold no chip.
  view->transcriptModel()->setRows(rows, QStringLiteral("Tap a name to rename"), false, true);
  EXPECT_EQ(list->child(1)->childCount(), 0);
}

// The hint above the segments takes the room its lines need at every width, also when only the
// width changes (a window made narrower, a scroll bar that comes), and each of its lines stands at
// the leading edge: at the right in a right-to-left window.
TEST(TranscriptHint, KeepsItsRoomAtEveryWidthAndLeadsInBothDirections) {
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    const auto t = l10nForPreferredLocales({AppLocale(QString::fromLatin1(rtl ? "ar" : "en"))});
    QWidget window;
    window.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* view = new TranscriptView;
    column->addWidget(view);
    view->transcriptModel()->setRows({}, t->transcriptHintRename() + ' ' + t->transcriptHintSeek(), true, true);
    window.resize(1000, 500);
    window.show();
    const QModelIndex hint = view->model()->index(0, 0);
    const auto laidOut = [&] {
      return view->visualRect(hint).height() == view->itemDelegate()->sizeHint(QStyleOptionViewItem(), hint).height() &&
             view->visualRect(hint).width() == view->viewport()->width();
    };
    ASSERT_TRUE(qvtest::waitUntil(laidOut));
    const int oneLine = view->visualRect(hint).height();
    window.resize(260, 500);  // narrower, as tall as before
    ASSERT_TRUE(qvtest::waitUntil(laidOut)) << "the rows are laid out for the new width";
    const QRect row = view->visualRect(hint).translated(view->viewport()->pos());
    EXPECT_GT(row.height(), oneLine) << "the hint wraps";
    qvtest::renderToPng(&window, QStringLiteral("meeting_transcript_hint_narrow%1").arg(rtl ? "_ar" : ""),
                        window.size());

    // The hint's ink: inside its row, and each of its lines (as far apart as the list sets them) at
    // the leading edge.
    QImage image(view->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view->render(&image);
    const int lineHeight = int(std::ceil(QFontMetricsF(ui::font(ui::TextStyle::BodySmall)).height() * 1.4));
    const int top = row.top() + TranscriptView::kSidePadding;
    QMap<int, std::pair<int, int>> lines;  // per line: its leftmost and rightmost ink
    int lowest = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) >= 200) continue;
        lowest = y;
        const int line = (y - top) / lineHeight;
        auto& [left, right] = lines.contains(line) ? lines[line] : (lines[line] = {x, x});
        left = std::min(left, x);
        right = std::max(right, x);
      }
    EXPECT_LE(lowest, row.bottom()) << "the hint is drawn inside its row";
    ASSERT_GE(lines.size(), 2);
    for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
      const auto [left, right] = it.value();
      if (rtl)
        EXPECT_GE(right, row.right() - 2 * TranscriptView::kSidePadding)
            << "line " << it.key() << " away from the right: " << left << "-" << right;
      else
        EXPECT_LE(left, row.left() + 2 * TranscriptView::kSidePadding)
            << "line " << it.key() << " away from the left: " << left << "-" << right;
    }
  }
}

// An action item tells whether it is done (a tick and the task struck through, an open one a dot,
// neither a box to tick) and is read so, without the isolates its texts carry on the screen.
TEST(MinutesTab, ActionItemsTellWhetherTheyAreDone) {
  const auto t = english();
  const qv::Meeting meeting = qv::Meeting::fromJson(QJsonObject{{"speaker_names", QJsonObject{{"S1", "Ana"}}}});
  const qv::Minutes minutes = qv::Minutes::fromJson(QJsonObject{
      {"summary", "Done."},
      {"action_items",
       QJsonArray{QJsonObject{{"task", "Send the deck"}, {"owner", "S1"}, {"due", "Thursday"}, {"done", true}},
                  QJsonObject{{"task", "Book the room"}, {"due", 15}}}}});
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* tab = new MinutesTab;
  column->addWidget(tab);
  tab->show({"m1", meeting, minutes, {}, {}}, *t, nullptr);
  window.resize(460, 900);
  window.show();
  QList<ui::Card*> items;
  for (ui::Card* card : tab->findChildren<ui::Card*>())
    if (QAccessible::queryAccessibleInterface(card)->role() == QAccessible::ListItem) items << card;
  ASSERT_EQ(items.size(), 2);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(items[0])->text(QAccessible::Name),
            t->doneWithTask("Send the deck") + ", Ana  ·  " + t->dueDate("Thursday"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(items[1])->text(QAccessible::Name),
            "Book the room, " + t->unassigned() + "  ·  " + t->dueDate("15"));
  const auto task = [](ui::Card* card) { return card->findChildren<QLabel*>().value(0); };
  ASSERT_TRUE(task(items[0]) && task(items[1]));
  EXPECT_EQ(task(items[0])->text(), "Send the deck");
  EXPECT_TRUE(task(items[0])->font().strikeOut()) << "a done item is struck through, as in the task list";
  EXPECT_FALSE(task(items[1])->font().strikeOut());
  // A mark only: nothing on the card is a stop of its own or says it can be ticked.
  for (ui::Card* card : items) {
    for (QWidget* w : card->findChildren<QWidget*>()) EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(card)->state().checkable);
  }
  EXPECT_EQ(namesWithIsolates(QAccessible::queryAccessibleInterface(tab)), QStringList());
}

// Text that the user or the service wrote wraps whole in the minutes' own labels (the summary,
// an action item's owner line, who spoke, the fun facts), in every script: between words where
// the platform finds them, inside a word that does not fit where it does not (Thai where the
// platform has no Thai dictionary, a long compound anywhere). No line is wider than its label and
// no line is below its bottom.
TEST(MinutesTab, TextOfEveryScriptWrapsWholeInsideItsLabel) {
  const auto t = english();
  const QStringList texts = {
      QStringLiteral(u"สมศักดิ์ศรีวัฒนาพงศ์ไพบูลย์ผู้อำนวยการฝ่ายวางแผนยุทธศาสตร์และพัฒนาธุรกิจระหว่างประเทศ"),
      QStringLiteral(u"Donaudampfschifffahrtsgesellschaftskapitänsmützenabzeichensammlungsverzeichnisüberarbeitung")};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    const QJsonArray segments{
        QJsonObject{{"speaker", "S1"}, {"start", 0}, {"end", 200}, {"text", "one two three four five"}},
        QJsonObject{{"speaker", "S2"}, {"start", 200}, {"end", 260}, {"text", "six seven"}}};
    const qv::Meeting meeting = qv::Meeting::fromJson(
        QJsonObject{{"id", "m1"},
                    {"speaker_names", QJsonObject{{"S1", text}, {"S2", "Ana"}}},
                    {"transcript_json", QJsonObject{{"segments", segments}}}});
    const qv::Minutes minutes = qv::Minutes::fromJson(QJsonObject{
        {"summary", text + QStringLiteral(" ") + text},
        {"action_items", QJsonArray{QJsonObject{{"task", "Send the deck"}, {"owner", "S1"}, {"due", "Thursday"}}}}});
    const QList<qv::TalkShare> shares{qv::TalkShare::fromJson(QJsonObject{{"speaker", "S1"}, {"share", 0.77}}),
                                      qv::TalkShare::fromJson(QJsonObject{{"speaker", "S2"}, {"share", 0.23}})};
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tab = new MinutesTab;
    column->addWidget(tab);
    tab->show({"m1", meeting, minutes, shares, {}}, *t, nullptr);
    window.resize(400, 900);
    window.show();
    ASSERT_TRUE(qvtest::waitForAnimations());
    QList<QLabel*> labels;
    for (QLabel* label : tab->findChildren<QLabel*>())
      if (label->text().contains(text)) labels << label;
    // The summary, the owner line, the name under who spoke and the name in the fun facts.
    ASSERT_GE(labels.size(), 4);
    for (QLabel* label : labels) {
      SCOPED_TRACE(label->text().toStdString());
      // A text label that can be selected is laid out in a text document: the lines it shows.
      const QTextDocument* document = label->findChild<QTextDocument*>();
      ASSERT_TRUE(document);
      EXPECT_TRUE(qvtest::waitUntil([&] {
        const QRect inside = label->contentsRect();
        if (document->size().height() > inside.height() + 1) return false;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
          for (int i = 0; i < block.layout()->lineCount(); ++i)
            if (block.layout()->lineAt(i).naturalTextWidth() > inside.width() + 1) return false;
        return true;
      })) << "label " << label->width() << "x" << label->height() << ", text " << document->size().width()
          << "x" << document->size().height();
    }
    qvtest::renderToPng(&window, QStringLiteral("meeting_minutes_wrap_%1").arg(text.front().script() == QChar::Script_Thai ? "thai" : "long_word"),
                        window.size());
  }
}

TEST(Languages, WhenAMeetingOpensTranslated) {
  EXPECT_FALSE(needsTranslation(QJsonValue("hinglish"), {"Hinglish"}));
  EXPECT_TRUE(needsTranslation(QJsonValue(), {"English"})) << "minutes without a language are translated";
  EXPECT_TRUE(needsTranslation(QJsonValue("English"), {"French"}));
  EXPECT_FALSE(needsTranslation(QJsonValue("English"), MinutesLanguage::asSpoken()));
}

TEST_F(DetailFixture, AProcessingMeetingTurnsReadyAndTheFocusIsResolvedOnce) {
  svc().setProcessingDelay(std::chrono::milliseconds(1500));
  const QString id = upload();
  const QString task = QStringLiteral("Send the release notes to the team");
  DetailScreen* screen = open(id, TaskFocus{0, task});
  ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::views(screen)->currentIndex() == 1; }));
  EXPECT_FALSE(Peer::state(screen).focusApplied) << "not while processing";
  EXPECT_EQ(Peer::processingHeadline(screen)->text(), english()->transcribingAndWriting());
  svc().finishProcessing();
  run(Peer::load(screen));
  ASSERT_TRUE(readyOn(screen));
  EXPECT_TRUE(Peer::state(screen).focusApplied);
  ASSERT_TRUE(Peer::state(screen).focusSegment);
  EXPECT_EQ(Peer::state(screen).focusSegment, focusSegment(*Peer::state(screen).meeting, 0, task));
  EXPECT_EQ(Peer::tabs(screen)->currentIndex(), 1) << "a task focus opens the transcript";
  EXPECT_TRUE(qvtest::waitUntil([&] {
    return Peer::transcript(screen)->currentIndex().row() == *Peer::state(screen).focusSegment + 1;
  })) << "on the highlighted segment";
  // The rows rebuilt (as after a rename, a translation or the recording found gone) keep the
  // reader there.
  Peer::state(screen).pastel = !Peer::state(screen).pastel;
  Peer::refresh(screen);
  EXPECT_EQ(Peer::transcript(screen)->currentIndex().row(), *Peer::state(screen).focusSegment + 1)
      << "after the rows are rebuilt";
  // Later loads keep whatever the screen highlights now.
  Peer::state(screen).focusSegment = 0;
  run(Peer::load(screen));
  EXPECT_EQ(Peer::state(screen).focusSegment, 0);
  EXPECT_EQ(logged("GET", "/api/meetings").size(), 1u) << "the meeting list is fetched once";
}

// Opened from the task list on a task that has no whole index: the transcript is on the segment
// of the task's own words, not on the first action item's.
TEST_F(DetailFixture, ATaskWithoutAnIndexOpensOnTheSegmentOfItsWords) {
  const QString id = upload();
  const qv::Task task = qv::Task::fromJson({{"meeting_id", id}, {"task", "Check the support inbox after launch"}});
  ASSERT_FALSE(task.idx);
  DetailScreen* screen = open(task.meetingId, TaskFocus{task.idx, task.task.value_or(QString())});
  ASSERT_TRUE(screen);
  ASSERT_TRUE(readyOn(screen));
  ASSERT_TRUE(Peer::state(screen).focusApplied);
  const QList<qv::Segment>& segments = Peer::state(screen).meeting->segments;
  ASSERT_TRUE(Peer::state(screen).focusSegment);
  EXPECT_TRUE(segments[*Peer::state(screen).focusSegment].text.contains("check the support inbox"))
      << segments[*Peer::state(screen).focusSegment].text.toStdString();
}

// The minutes are built anew when the star is tapped, the recording deleted or the speaking
// shares arrive: the reader stays where they were.
TEST_F(DetailFixture, RebuiltMinutesKeepTheReadingPosition) {
  navigator.resize(460, 520);
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).talkShares.isEmpty(); }));
  QScrollBar* bar = Peer::minutesTab(screen)->verticalScrollBar();
  ASSERT_TRUE(qvtest::waitUntil([&] { return bar->maximum() > 300; })) << bar->maximum();
  bar->setValue(240);
  Peer::state(screen).talkShares = {qv::TalkShare{"Speaker 1", 0.6, 60}, qv::TalkShare{"Speaker 2", 0.4, 40}};
  Peer::refresh(screen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::minutesTexts(screen).join(' ').contains("60%"); }))
      << Peer::minutesTexts(screen).join(" | ").toStdString();
  // The layout passes that the new column asks for.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar->value(), 240);
  navigator.resize(460, 900);
}

// Opened on a task, the meeting screen never shows its minutes: the participants row it made goes
// with it all the same.
TEST_F(DetailFixture, AScreenThatNeverShowedItsMinutesLeavesNoParticipantsRowBehind) {
  const QString id = upload();
  DetailScreen* screen = open(id, TaskFocus{std::nullopt, "Check the support inbox after launch"});
  ASSERT_TRUE(readyOn(screen));
  EXPECT_EQ(Peer::tabs(screen)->currentIndex(), 1);
  QPointer<ParticipantsRow> row = Peer::participants(screen);
  ASSERT_TRUE(row);
  QPointer<DetailScreen> gone = screen;
  ASSERT_TRUE(navigator.pop());
  ASSERT_TRUE(qvtest::waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone.isNull();
  }));
  EXPECT_TRUE(row.isNull());
  delete row.data();
}

TEST_F(DetailFixture, AnAnswerOlderThanTheOneShownIsIgnored) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  QJsonObject old = Peer::state(screen).meeting->raw;
  old["title"] = "Old title";
  run(api().meetings().patchMeeting(id, std::nullopt, true));  // the fresh meeting is bookmarked
  svc().clearRequests();
  // The first load waits at the service; the second one answers at once with the old record.
  svc().delay("GET", meetingPath(id), std::chrono::milliseconds(800), 1);
  svc().forceResponse("GET", meetingPath(id), 200, QJsonDocument(old).toJson().toStdString(), 1);
  apitest::Running<void> first(Peer::load(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("GET", meetingPath(id)).size() == 1; }));
  run(Peer::load(screen));
  EXPECT_EQ(Peer::state(screen).meeting->title, QStringLiteral("Old title"));
  ASSERT_TRUE(first.wait().ok());
  EXPECT_EQ(Peer::state(screen).meeting->title, QStringLiteral("Old title"))
      << "the late answer of the earlier load is dropped";
}

TEST_F(DetailFixture, ASegmentFixIsSentOnlyWhenTheWordsChangedAndStartsFromTheOriginal) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const QString original = Peer::state(screen).meeting->segments[0].text;
  // A translation on display: the dialog still shows and edits the meeting's own words.
  Peer::state(screen).translation = qv::MeetingTranslation::fromJson(
      QJsonObject{{"segment_texts", QJsonArray{"Übersetzt"}}, {"summary_json", QJsonObject{}}});
  struct Case {
    QString typed;
    bool sent;
  };
  for (const Case& c : {Case{original, false}, Case{"   ", false}, Case{"  Corrected words. ", true}}) {
    SCOPED_TRACE(c.typed.toStdString());
    svc().clearRequests();
    apitest::Running<void> fixing(Peer::fixWords(screen, 0));
    auto* field = qvtest::layerContent<QPlainTextEdit>(&navigator);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(), original);
    field->setPlainText(c.typed);
    buttonWithText(field->window(), english()->save())->click();
    ASSERT_TRUE(fixing.wait().ok());
    const auto patches = logged("PATCH", meetingPath(id) + "/segments/0");
    ASSERT_EQ(patches.size(), c.sent ? 1u : 0u);
    if (c.sent) EXPECT_EQ(bodyOf(patches[0]), (QJsonObject{{"text", "Corrected words."}}));
    ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.findChildren<QPlainTextEdit*>().isEmpty(); }));
  }
  EXPECT_EQ(Peer::state(screen).meeting->segments[0].text, "Corrected words.") << "reloaded after the fix";
}

// While a translation is shown, the sheet that offers to fix a line quotes the meeting's own
// words: they are what the fix edits.
TEST_F(DetailFixture, TheFixSheetQuotesTheMeetingsOwnWords) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const QString original = Peer::state(screen).meeting->segments[0].text;
  Peer::state(screen).translation = qv::MeetingTranslation::fromJson(
      QJsonObject{{"segment_texts", QJsonArray{"Übersetzt"}}, {"summary_json", QJsonObject{}}});
  Peer::refresh(screen);
  apitest::Running<void> fixing(Peer::fixSegment(screen, 0));
  ui::Overlay* sheet = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* layer : navigator.findChildren<ui::Overlay*>())
      if (layer->isOpen()) sheet = layer;
    return sheet != nullptr;
  }));
  QStringList quotes;
  for (QLabel* label : sheet->findChildren<QLabel*>()) quotes << label->text();
  EXPECT_TRUE(quotes.contains(quotedSegment(original))) << quotes.join(" | ").toStdString();
  EXPECT_FALSE(quotes.contains(quotedSegment("Übersetzt")));
  sheet->dismiss();
  ASSERT_TRUE(fixing.wait().ok());
}

// Assistive technology reads the meeting screen's names without the isolates that lay out its
// texts: the minutes (the header line, the action items' owners and dues), the transcript and the
// player.
TEST_F(DetailFixture, NamesCarryNoIsolates) {
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 1", QStringLiteral(u"سارة")}}));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).talkShares.isEmpty(); }));
  Peer::tabs(screen)->setCurrentIndex(1);  // the transcript's rows are made
  Peer::tabs(screen)->setCurrentIndex(0);
  EXPECT_EQ(namesWithIsolates(QAccessible::queryAccessibleInterface(screen)), QStringList());
}

// After an export is shared (saved, opened or e-mailed), the keyboard is back on Share, which the
// screen made anew once the export was done.
TEST_F(DetailFixture, AfterSharingAnExportTheKeyboardIsBackOnShare) {
  const QString id = upload();
  qvtest::RecordingShare share;
  AppContext context = AppContext::of(&navigator);
  context.share = &share;
  AppContext::install(&navigator, context);
  api().downloads().downloadFolder = files.path();
  QApplication::setActiveWindow(&navigator);
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  const auto shareAction = [&]() -> QWidget* {
    for (auto* b : Peer::appBar(screen)->findChildren<ui::IconButton*>())
      if (b->accessibleName() == t->share() && !b->isHidden()) return b;
    return nullptr;
  };
  for (const QString& choice : {QStringLiteral("Open"), QStringLiteral("E-mail"), QStringLiteral("Save a copy…")}) {
    SCOPED_TRACE(choice.toStdString());
    ASSERT_TRUE(qvtest::waitUntil([&] { return shareAction() != nullptr; }));
    shareAction()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(shareAction(), Qt::Key_Space);
    ASSERT_TRUE(pressOnLayer(&navigator, t->sharePdfTitle()));
    ASSERT_TRUE(pressOnLayer(&navigator, t->shareFormatAction("PDF")));
    ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::shownShareChooser(&navigator) != nullptr; }, 8000));
    qvtest::pickShareChoice(&navigator, choice);
    if (choice.startsWith("Save")) {
      QFileDialog* dialog = nullptr;
      ASSERT_TRUE(qvtest::waitUntil([&] { return (dialog = qvtest::shownFileDialog(&navigator)) != nullptr; }));
      static_cast<QDialog*>(dialog)->accept();
      QApplication::setActiveWindow(&navigator);  // as the window manager does once the dialog is gone
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).sharing && shareAction(); }));
    ASSERT_TRUE(qvtest::waitForAnimations());
    qvtest::runQueued();
    EXPECT_EQ(QApplication::focusWidget(), shareAction())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
  }
  EXPECT_EQ(share.steps.size(), 3);
  api().downloads().downloadFolder.clear();
}

TEST_F(DetailFixture, RenamingASpeakerSendsOnlyTheLabelAndTheName) {
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 2", "Bea"}}));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const std::pair<const char*, const char*> cases[] = {{"Speaker 1", ""}, {"Speaker 2", "Bea"}};
  for (const auto& [labelText, initial] : cases) {
    const QString label = QString::fromLatin1(labelText);
    svc().clearRequests();
    apitest::Running<void> renaming(Peer::renameSpeaker(screen, label));
    auto* picker = qvtest::layerContent<PersonPickerSheet>(&navigator);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->field()->lineEdit()->text(), initial);
    picker->field()->lineEdit()->setText("Ada Lovelace");
    QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(renaming.wait().ok());
    const auto patches = logged("PATCH", meetingPath(id));
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(bodyOf(patches[0]), (QJsonObject{{"speaker_names", QJsonObject{{label, "Ada Lovelace"}}}}));
    ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::state(screen).meeting->speakerName(label) == "Ada Lovelace"; }));
    ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.findChildren<PersonPickerSheet*>().isEmpty(); }));
  }
}

// A speaker's chip on the participants row names the speaker through the screen's own picker.
TEST_F(DetailFixture, ASpeakersChipOnTheParticipantsRowRenamesThroughTheScreen) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  QAbstractButton* chip = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    if (ParticipantsRow* row = Peer::participants(screen))
      for (auto* button : row->findChildren<QAbstractButton*>())
        if (button->accessibleName() == "Speaker 1" && button->isVisible()) chip = button;
    return chip != nullptr;
  }));
  svc().clearRequests();
  chip->click();
  auto* picker = qvtest::layerContent<PersonPickerSheet>(&navigator);
  ASSERT_TRUE(picker);
  picker->field()->lineEdit()->setText("Ada Lovelace");
  QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(
      qvtest::waitUntil([&] { return Peer::state(screen).meeting->speakerName("Speaker 1") == "Ada Lovelace"; }));
  EXPECT_EQ(logged("PATCH", meetingPath(id)).size(), 1u);
}

// A due reads one way in the minutes, in their editor and on the task list, whichever changed it
// last: a date set on the task list, a day typed in the editor, the task list again. The editor's
// owners read as the names given to the speakers, and an owner's chip opens the picker rather than
// being ticked.
TEST_F(DetailFixture, ADueReadsOneWayInTheMinutesTheEditorAndTheTaskList) {
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 1", "Ann"}}));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  // A day of another year: its label is the same whenever the test runs.
  const auto label = [&](int day) { return t->dueWithText(QStringLiteral("%1 Dec 2031").arg(day)); };
  const auto minutesSay = [&](const QString& text) {
    return qvtest::waitUntil([&] { return Peer::minutesTexts(screen).join('\n').contains(text); });
  };
  const auto firstTask = [&]() -> std::optional<qv::Task> {
    const auto tasks = run(api().tasks().getTasks());
    if (tasks.ok())
      for (const qv::Task& task : *tasks.value)
        if (task.meetingId == id && task.idx == 0) return task;
    return std::nullopt;
  };
  const auto reload = [&] { ASSERT_TRUE(run(Peer::load(screen)).ok()); };

  ASSERT_TRUE(run(api().tasks().setTaskDue(id, 0, QDate(2031, 12, 24))).ok());
  reload();
  EXPECT_TRUE(minutesSay(label(24))) << Peer::minutesTexts(screen).join(" | ").toStdString();

  ASSERT_TRUE(pressBarAction(screen, t->editMinutes()));
  EditMinutesScreen* editor = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (editor = qobject_cast<EditMinutesScreen*>(navigator.currentWidget())); }));
  QList<ui::Chip*> owners;
  QList<ui::TextField*> dues;
  for (auto* chip : editor->findChildren<ui::Chip*>())
    if (chip->accessibleDescription() == t->whoOwnsThis()) owners << chip;
  for (auto* field : editor->findChildren<ui::TextField*>())
    if (field->accessibleName() == t->dueOptionalHint()) dues << field;
  ASSERT_EQ(owners.size(), 3);
  ASSERT_EQ(dues.size(), 3);
  EXPECT_EQ(owners[0]->text(), "Ann");
  EXPECT_EQ(owners[1]->text(), "Speaker 2");
  EXPECT_EQ(dues[0]->text(), "24 Dec 2031");
  // Assistive technology can press the chip, which opens the picker on the name; nothing ticks it.
  QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(owners[0])->actionInterface();
  ASSERT_TRUE(actions);
  EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  PersonPickerSheet* picker = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (picker = qvtest::layerContent<PersonPickerSheet>(&navigator)); }));
  EXPECT_EQ(picker->field()->lineEdit()->text(), "Ann");
  EXPECT_FALSE(owners[0]->isChecked());
  QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.findChildren<PersonPickerSheet*>().isEmpty(); }));

  // A day typed in the editor is the task's due date: the task list tells it as a day, offers to
  // change it, and its reminder is set for it; the owner stays the speaker it was.
  dues[0]->setText("2031-12-28");
  svc().clearRequests();
  EditMinutesScreenTestPeer::saveButton(editor)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.currentWidget() == screen; }));
  const auto saved = logged("PATCH", meetingPath(id) + "/minutes");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(bodyOf(saved[0])["action_items"].toArray()[0].toObject()["owner"], "Speaker 1");
  std::optional<qv::Task> task = firstTask();
  ASSERT_TRUE(task);
  EXPECT_EQ(task->dueDate, "2031-12-28");
  EXPECT_EQ(taskDue(task->dueDate, task->due, task->done, QDateTime::currentDateTime()).label, label(28));
  EXPECT_TRUE(minutesSay(label(28))) << Peer::minutesTexts(screen).join(" | ").toStdString();

  // Changed again on the task list: the minutes follow.
  ASSERT_TRUE(run(api().tasks().setTaskDue(id, 0, QDate(2031, 12, 26))).ok());
  reload();
  EXPECT_TRUE(minutesSay(label(26))) << Peer::minutesTexts(screen).join(" | ").toStdString();
  EXPECT_FALSE(Peer::minutesTexts(screen).join('\n').contains("2031-12-28"));
}

// The user leaves the meeting while a rename or a fix of its transcript is on its way: the answer
// reaches a screen that is gone, and nothing of the screen runs on (linux-asan reports a read of
// the freed screen).
TEST_F(DetailFixture, LeavingWhileANameOrAFixIsSavedShowsNothingAndEndsTheStep) {
  const QString id = upload();
  struct Case {
    const char* name;
    std::string method, path;
    std::function<QCoro::Task<>(DetailScreen*)> step;
    std::function<void()> answer;  // what the user does in the step's sheet or dialog
  };
  const auto naming = [&] {
    auto* picker = qvtest::layerContent<PersonPickerSheet>(&navigator);
    ASSERT_TRUE(picker);
    picker->field()->lineEdit()->setText("Ada Lovelace");
    QTest::keyClick(picker->field()->lineEdit(), Qt::Key_Return);
  };
  const auto fixing = [&] {
    auto* field = qvtest::layerContent<QPlainTextEdit>(&navigator);
    ASSERT_TRUE(field);
    field->setPlainText("Corrected words.");
    buttonWithText(field->window(), english()->save())->click();
  };
  const Case cases[] = {
      {"rename", "PATCH", meetingPath(id), [](DetailScreen* s) { return Peer::renameSpeaker(s, "Speaker 1"); }, naming},
      {"fix", "PATCH", meetingPath(id) + "/segments/0", [](DetailScreen* s) { return Peer::fixWords(s, 0); }, fixing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DetailScreen* screen = open(id);
    ASSERT_TRUE(readyOn(screen));
    QPointer<DetailScreen> page(screen);
    svc().clearRequests();
    svc().delay(c.method, c.path, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
    apitest::Running<void> step(c.step(screen));
    c.answer();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged(c.method, c.path).empty(); }));
    ASSERT_TRUE(navigator.pop());
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return page.isNull();
    }));
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000))) << "the answer has come";
    const auto& ended = step.wait();
    ASSERT_TRUE(ended.finished);
    EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
    EXPECT_EQ(qvtest::messageShown(&navigator), QString());
  }
}

TEST_F(DetailFixture, AutomaticTranslationIsTriedOnceAndSkippedForTheMinutesOwnLanguage) {
  const QString id = upload();
  struct Case {
    QString preferred;
    size_t requests;
  };
  for (const Case& c : {Case{"eNGLISH", 0}, Case{"French", 1}}) {
    SCOPED_TRACE(c.preferred.toStdString());
    prefs::preferredLanguage.set(c.preferred);
    svc().clearRequests();
    DetailScreen* screen = open(id);
    ASSERT_TRUE(readyOn(screen));
    ASSERT_TRUE(
        qvtest::waitUntil([&] { return Peer::state(screen).autoLanguageTried && !Peer::state(screen).translating; }));
    run(Peer::load(screen));
    qvtest::runQueued();
    ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).translating; }));
    EXPECT_EQ(logged("POST", meetingPath(id) + "/translate").size(), c.requests);
    EXPECT_EQ(Peer::state(screen).viewLanguage.has_value(), c.requests > 0);
    if (c.requests) {
      EXPECT_NE(screen->minutesOnDisplay(), Peer::state(screen).meeting->minutes);
      EXPECT_EQ(screen->minutesOnDisplay().language.toString(), "French");
    }
    navigator.pop();
  }
}

TEST_F(DetailFixture, PickingTheOriginalLanguageStoresItAndTranslatesNothing) {
  const QString id = upload();
  prefs::preferredLanguage.set(QStringLiteral("French"));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return Peer::state(screen).viewLanguage.has_value() && !Peer::state(screen).translating; }));
  svc().clearRequests();
  apitest::Running<void> picking(Peer::pickLanguage(screen));
  auto* list = qvtest::layerContent<QListWidget>(&navigator);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->item(0)->text(), english()->originalLanguage());
  // The ✓ of the language shown is read as the checked row.
  QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
  const int french = list->row(list->findItems(QStringLiteral("French"), Qt::MatchExactly).value(0));
  ASSERT_GT(french, 0);
  EXPECT_TRUE(rows->child(french)->state().checked);
  EXPECT_FALSE(rows->child(0)->state().checked);
  EXPECT_EQ(list->currentRow(), french) << "the keyboard starts on the language shown";
  emit list->itemClicked(list->item(0));
  ASSERT_TRUE(picking.wait().ok());
  EXPECT_FALSE(Peer::state(screen).viewLanguage);
  EXPECT_FALSE(Peer::state(screen).translation);
  EXPECT_EQ(prefs::preferredLanguage.get(), "original");
  EXPECT_TRUE(logged("POST", meetingPath(id) + "/translate").empty());
  EXPECT_TRUE(qvtest::waitUntil([&] { return logged("PATCH", "/api/me").size() == 1; }));
}

// A language picked while the meeting's other parts are still loading: one request, for the
// language picked. The automatic translation that ends the load finds it chosen and asks nothing.
TEST_F(DetailFixture, OneLanguageChoiceSendsOneTranslationRequest) {
  const QString id = upload();
  const std::string translate = meetingPath(id) + "/translate";
  svc().clearRequests();
  // The meeting list, which the load awaits before it tries the automatic translation, answers
  // while the translation of the language picked is still on its way.
  svc().delay("GET", "/api/meetings", std::chrono::milliseconds(qvtest::scaled(600)), 1);
  svc().delay("POST", translate, std::chrono::milliseconds(qvtest::scaled(1500)), 1);
  DetailScreen* screen = open(id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::views(screen)->currentIndex() == 2; }, 8000));
  ASSERT_FALSE(Peer::state(screen).meetings) << "the load is still on its way";
  apitest::Running<void> picking(Peer::pickLanguage(screen));
  auto* list = qvtest::layerContent<QListWidget>(&navigator);
  ASSERT_TRUE(list);
  emit list->itemClicked(list->findItems(QStringLiteral("French"), Qt::MatchExactly).value(0));
  ASSERT_TRUE(picking.wait().ok());
  ASSERT_TRUE(Peer::state(screen).meetings) << "the load has ended";
  ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000)));
  qvtest::runQueued();
  ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000)));
  const auto sent = logged("POST", translate);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(bodyOf(sent[0]).value("language"), "French");
  EXPECT_EQ(Peer::state(screen).viewLanguage, "French");
}

// Save, then Back while the save is on its way: nothing offers to discard what was sent. The
// editor says the changes are being saved and closes with the service's answer; the meeting shows
// the minutes the service then holds, in their own language (the translation shown before was of
// the old minutes).
TEST_F(DetailFixture, LeavingTheEditorWhileItSavesWaitsAndTheMeetingShowsWhatWasSaved) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  showTranslation(screen);
  ASSERT_TRUE(pressBarAction(screen, t->editMinutes()));
  EditMinutesScreen* editor = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (editor = qobject_cast<EditMinutesScreen*>(navigator.currentWidget())); }));
  QPlainTextEdit* summary = editor->findChildren<QPlainTextEdit*>().first();
  EXPECT_NE(summary->toPlainText(), "Traduit") << "the editor starts from the meeting's own minutes";
  summary->setPlainText(QStringLiteral("Saved while leaving."));
  const std::string minutesPath = meetingPath(id) + "/minutes";
  svc().clearRequests();
  svc().delay("PATCH", minutesPath, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
  EditMinutesScreenTestPeer::saveButton(editor)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PATCH", minutesPath).empty(); }));
  ui::IconButton* back = nullptr;
  for (auto* b : editor->findChildren<ui::IconButton*>())
    if (b->toolTip() == backButtonTooltip(*t)) back = b;
  ASSERT_TRUE(back);
  back->click();
  qvtest::runQueued();
  for (auto* dialog : navigator.findChildren<ui::Dialog*>())
    EXPECT_FALSE(dialog->isOpen()) << "nothing asks to discard edits that were sent";
  EXPECT_EQ(qvtest::messageShown(&navigator), t->savingChangesBeforeLeaving());
  EXPECT_EQ(navigator.currentWidget(), editor) << "the editor waits for the answer";

  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.currentWidget() == screen; }, qvtest::scaled(5000)));
  EXPECT_EQ(logged("PATCH", minutesPath).size(), 1u);
  EXPECT_TRUE(qvtest::waitUntil([&] { return Peer::minutesTexts(screen).join('\n').contains("Saved while leaving."); }))
      << Peer::minutesTexts(screen).join(" | ").toStdString();
  EXPECT_FALSE(Peer::state(screen).translation);
  EXPECT_FALSE(Peer::state(screen).viewLanguage);
}

// A term replaced through the sheet: the meeting is loaded again and shows the new spelling in its
// own language (a translation shown before spelled the old one), and says in how many places.
TEST_F(DetailFixture, AReplacedTermShowsInTheReloadedMeetingWithTheCount) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  showTranslation(screen);
  ASSERT_TRUE(pressBarAction(screen, t->fixMisheardTerm()));
  FixTermSheet* sheet = qvtest::layerContent<FixTermSheet>(&navigator);
  ASSERT_TRUE(sheet);
  sheet->correctField()->setText(QStringLiteral("Betta"));
  FixTermSheetTestPeer::misheardField(sheet)->setText(QStringLiteral("beta"));
  FixTermSheetTestPeer::button(sheet)->click();
  const auto said = [&] {
    QStringList all;
    for (const qv::Segment& s : Peer::state(screen).meeting->segments) all << s.text;
    return all.join(' ');
  };
  ASSERT_TRUE(qvtest::waitUntil([&] { return said().contains("Betta"); }, qvtest::scaled(5000))) << said().toStdString();
  const auto replaced = logged("POST", meetingPath(id) + "/replace-term");
  ASSERT_EQ(replaced.size(), 1u);
  // The places the service replaced: in the transcript and in the minutes.
  const int count = int(said().count("Betta")) +
                    int(QJsonDocument(Peer::state(screen).meeting->minutes->raw).toJson().count("Betta"));
  ASSERT_GT(count, 1);
  EXPECT_TRUE(qvtest::waitUntil([&] { return qvtest::messageShown(&navigator) == t->replacedInPlaces(count); }))
      << qvtest::messageShown(&navigator).toStdString();
  EXPECT_FALSE(Peer::state(screen).translation);
  EXPECT_FALSE(Peer::state(screen).viewLanguage);
  EXPECT_EQ(screen->segmentsOnDisplay(), Peer::state(screen).meeting->segments);
}

// "Someone else said this": the sheet offers the meeting's other speakers by their names, and the
// one picked is sent for that line alone; the meeting is loaded again and says it is fixed.
TEST_F(DetailFixture, SomeoneElseSaidThisMovesTheLineToTheSpeakerPicked) {
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 2", "Bea"}}));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  ASSERT_EQ(Peer::state(screen).meeting->segments[0].speaker, "Speaker 1");
  svc().clearRequests();
  apitest::Running<void> fixing(Peer::fixSegment(screen, 0));
  ASSERT_TRUE(pressRowOnLayer(&navigator, t->someoneElseSaidThis()));
  // Only the other speaker is offered, by the name given.
  ASSERT_TRUE(qvtest::waitUntil([&] { return textsOnLayer(&navigator).contains("Bea"); }));
  EXPECT_FALSE(textsOnLayer(&navigator).contains("Speaker 1"));
  ASSERT_TRUE(pressRowOnLayer(&navigator, "Bea"));
  ASSERT_TRUE(fixing.wait().ok());
  const auto patches = logged("PATCH", meetingPath(id) + "/segments/0");
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(bodyOf(patches[0]), (QJsonObject{{"speaker", "Speaker 2"}}));
  EXPECT_EQ(Peer::state(screen).meeting->segments[0].speaker, "Speaker 2") << "loaded again";
  EXPECT_EQ(qvtest::messageShown(&navigator), t->fixed());
}

// Confirming a name matched by voice sends that name for its label: on success the screen says so
// and loads the meeting again; a failure says it could not confirm and sends nothing more.
TEST_F(DetailFixture, ConfirmingASpeakerSendsItsNameAndTellsHowItWent) {
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 1", "Ada"}}));
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  struct Case {
    const char* name;
    int status;
    QString told;
  };
  const Case cases[] = {{"confirmed", 200, t->speakerConfirmed(isolate("Ada"))}, {"refused", 500, t->couldNotConfirm()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svc().clearRequests();
    if (c.status != 200) svc().forceResponse("PATCH", meetingPath(id), c.status, "{}", 1);
    ASSERT_TRUE(run(Peer::confirmSpeaker(screen, "Speaker 1")).ok());
    const auto patches = logged("PATCH", meetingPath(id));
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_EQ(bodyOf(patches[0]), (QJsonObject{{"speaker_names", QJsonObject{{"Speaker 1", "Ada"}}}}));
    EXPECT_EQ(qvtest::messageShown(&navigator), c.told);
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000)));
    EXPECT_EQ(logged("GET", meetingPath(id)).size(), c.status == 200 ? 1u : 0u) << "loaded again after a confirmation";
  }
}

// The thread sheet lists the meetings of the thread in order, the one shown as such and not
// pressable; another one pressed opens its meeting.
TEST_F(DetailFixture, TheThreadSheetListsTheThreadAndOpensAnotherMeeting) {
  UploadFields first;
  first.title = QStringLiteral("Kick-off");
  const QString root = upload(120, first);
  UploadFields next;
  next.title = QStringLiteral("Follow-up");
  next.parentId = root;
  const QString followUp = upload(120, next);
  DetailScreen* screen = open(followUp);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  QAbstractButton* link = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* b : Peer::minutesTab(screen)->findChildren<ui::Button*>())
      if (b->text() == t->partOfThread(2, 2) && b->isVisible()) link = b;
    return link != nullptr;
  }));
  link->click();
  // The thread's rows, in the order shown.
  QList<ui::Card*> rows;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    rows.clear();
    for (auto* layer : navigator.findChildren<ui::Overlay*>())
      if (layer->isOpen())
        for (auto* card : layer->findChildren<ui::Card*>())
          if (card->accessibleName().startsWith("Kick-off") || card->accessibleName().startsWith("Follow-up"))
            rows << card;
    return rows.size() == 2;
  }));
  std::sort(rows.begin(), rows.end(), [&](ui::Card* a, ui::Card* b) {
    return a->mapTo(&navigator, QPoint()).y() < b->mapTo(&navigator, QPoint()).y();
  });
  EXPECT_TRUE(rows[0]->accessibleName().startsWith("Kick-off")) << rows[0]->accessibleName().toStdString();
  EXPECT_TRUE(rows[1]->accessibleName().startsWith("Follow-up")) << rows[1]->accessibleName().toStdString();
  EXPECT_EQ(rows[1]->focusPolicy(), Qt::NoFocus) << "the meeting shown is not offered";
  ASSERT_TRUE(pressRowOnLayer(&navigator, rows[0]->accessibleName()));
  DetailScreen* opened = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    opened = qobject_cast<DetailScreen*>(navigator.currentWidget());
    return opened && opened != screen;
  }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return opened->meetingId() == root; }));
}

// "How it went" reads the service's vibe: a full one in a sheet (the tone and pace, the one-line
// read, the evidence, the quote with its speaker, the disclaimer), one too short to judge and a
// failure as messages.
TEST_F(DetailFixture, TheVibeShowsTheReadOrSaysWhyNot) {
  const QString id = upload();
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  struct Case {
    const char* name;
    int status;
    const char* answer;
    QStringList sheet;  // texts the sheet shows; none: no sheet
    QString told;
  };
  const Case cases[] = {
      {"read", 200,
       R"({"vibe": {"tone": "upbeat", "pace": "brisk", "one_line": "A focused half hour.",
           "evidence": ["We ship Friday"], "quote": {"text": "Let's do it", "by": "Ada"}}})",
       {t->meetingVibe(), t->vibeProductiveLine(isolate("upbeat"), isolate("brisk")), "A focused half hour.",
        curlyQuoted("We ship Friday"), curlyQuoted("Let's do it"), QStringLiteral(u"\u2014 Ada"), t->vibeDisclaimer()},
       QString()},
      {"too short", 200, R"({"vibe": {"thin": true}})", {}, t->vibeTooShort()},
      {"failed", 500, "{}", {}, t->couldNotReadVibe()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (auto* bar = ui::MessageBar::current(&navigator)) bar->dismiss();
    svc().forceResponse("POST", meetingPath(id) + "/vibe", c.status, c.answer, 1);
    apitest::Running<void> showing(detail_actions::showVibe(screen));
    if (c.sheet.isEmpty()) {
      ASSERT_TRUE(showing.wait().ok());
      EXPECT_EQ(qvtest::messageShown(&navigator), c.told);
      EXPECT_TRUE(textsOnLayer(&navigator).isEmpty());
      continue;
    }
    ASSERT_TRUE(qvtest::waitUntil([&] { return !textsOnLayer(&navigator).isEmpty(); }));
    const QStringList shown = textsOnLayer(&navigator);
    for (const QString& text : c.sheet) EXPECT_TRUE(shown.contains(text)) << text.toStdString();
    for (auto* layer : navigator.findChildren<ui::Overlay*>())
      if (layer->isOpen()) layer->dismiss();
    ASSERT_TRUE(showing.wait().ok());
  }
}

TEST_F(DetailFixture, AnAnswerThatIsNotAMeetingOrATranslationEndsEveryBusyState) {
  const QString id = upload();
  prefs::preferredLanguage.set(QStringLiteral("French"));
  // The automatic translation gets a list: the ring goes, and nothing is said.
  svc().forceResponse("POST", meetingPath(id) + "/translate", 200, "[]", 1);
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("POST", meetingPath(id) + "/translate").size() == 1; }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).translating; })) << "the automatic attempt ends";
  EXPECT_FALSE(Peer::state(screen).viewLanguage);
  EXPECT_EQ(qvtest::messageShown(&navigator), QString());

  // A picked language that gets a text instead of a translation says so and ends the ring.
  svc().forceResponse("POST", meetingPath(id) + "/translate", 200, "\"busy\"", 1);
  const auto picked = run(Peer::applyLanguage(screen, {QStringLiteral("German")}));
  EXPECT_TRUE(picked.ok()) << apitest::describe(picked.error);
  EXPECT_FALSE(Peer::state(screen).translating);
  EXPECT_FALSE(Peer::state(screen).viewLanguage);
  EXPECT_EQ(qvtest::messageShown(&navigator), english()->translationFailed());

  // A load that gets a list keeps what is shown, as any failed load does.
  const qv::Meeting shown = *Peer::state(screen).meeting;
  svc().forceResponse("GET", meetingPath(id), 200, "[1, 2]", 1);
  const auto load = run(Peer::load(screen));
  EXPECT_TRUE(load.ok()) << apitest::describe(load.error);
  EXPECT_EQ(*Peer::state(screen).meeting, shown);
}

// The screen is deleted while its link waits at the service; the action must not reach it
// afterwards (linux-asan reports any read of the deleted screen).
TEST_F(DetailFixture, LeavingTheMeetingWhileItsLinkIsMadeSharesNothing) {
  const QString id = upload();
  prefs::authPromptShown.set(true);
  QList<ShareRequest> shared;
  Routes routes = appRoutes();
  routes.share = [&shared](QWidget*, ShareRequest request) -> QCoro::Task<> {
    shared << request;
    co_return;
  };
  Routes::install(&navigator, routes);
  DetailScreen* screen = open(id);
  ASSERT_TRUE(readyOn(screen));
  QPointer<DetailScreen> page(screen);
  const std::string linkPath = meetingPath(id) + "/share-link";
  // The wait below reads the service's log while the screen's request has yet to go out; where the
  // service runs in a program of its own (under wine), each read blocks this thread, the one the
  // request goes out from, for as long as the log takes to fetch. The log starts empty here, not
  // with the upload's megabyte of audio in every read.
  svc().clearRequests();
  svc().delay("POST", linkPath, std::chrono::milliseconds(1500), 1);
  apitest::Running<void> link(shareLink(screen));
  QAbstractButton* noExpiry = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* b : navigator.findChildren<QAbstractButton*>())
      if (b->accessibleName() == english()->noExpiry() && b->isVisible()) noExpiry = b;
    return noExpiry != nullptr;
  }));
  noExpiry->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("POST", linkPath).empty(); }));
  // The link is on its way: the user leaves the meeting, whose screen is deleted.
  ASSERT_TRUE(navigator.pop());
  ASSERT_TRUE(qvtest::waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.isNull();
  }));
  // The link's step ends with its screen, quietly.
  const auto& ended = link.wait();
  ASSERT_TRUE(ended.finished);
  EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
  EXPECT_TRUE(shared.isEmpty()) << "nothing is shared from a screen that is gone";
}

TEST_F(DetailFixture, ARecordingFromTheRecorderOpensProcessingThenShowsMinutesAndTranscript) {
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  auto runner = engine::CreateEventLoopTaskRunner();
  auto messenger = engine::CreateMessenger(runner.get());
  setAppMessenger(messenger.get());
  rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
  session->keepTemplates(QList<qv::MeetingTemplate>{});
  qvtest::FakeCapturePlugin capture(messenger.get(), 20, 0.3);
  svc().setProcessingDelay(std::chrono::milliseconds(2500));

  const auto earlier = svc().lastUpload();  // an earlier test's, or none
  auto* recorder = new RecordingScreen;
  ASSERT_TRUE(qvtest::waitUntil([&] { return capture.recording && RecordingScreenTestPeer::started(recorder); }));
  for (int i = 0; i < 20; ++i) RecordingScreenTestPeer::tick(recorder);  // twenty seconds of recording
  ASSERT_TRUE(run(RecordingScreenTestPeer::stopAndUpload(recorder), 30000).ok());
  delete recorder;
  setAppMessenger(nullptr);
  setFolderRootForTest({});
  const auto upload = svc().lastUpload();
  ASSERT_TRUE(upload && !upload->meetingId.empty());
  ASSERT_TRUE(!earlier || earlier->meetingId != upload->meetingId) << "the recording was not sent";

  DetailScreen* screen = open(QString::fromStdString(upload->meetingId));
  ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::views(screen)->currentIndex() == 1; }))
      << Peer::views(screen)->currentIndex();
  // The 5 s poll brings the ready meeting.
  ASSERT_TRUE(readyOn(screen));
  const auto t = english();
  const QStringList minutes = Peer::minutesTexts(screen);
  EXPECT_TRUE(minutes.contains(t->sectionSummary().toUpper()));
  EXPECT_TRUE(minutes.contains(t->sectionActionItems().toUpper()));
  // The transcript's rows are made when its tab is first chosen.
  Peer::tabs(screen)->setCurrentIndex(1);
  EXPECT_GT(Peer::transcript(screen)->model()->rowCount(), 3);
  EXPECT_EQ(Peer::transcript(screen)->model()->rowCount(), Peer::state(screen).meeting->segments.size() + 1);
}

// Tab reads the screen as it is laid out: the app bar, the tabs, then the tab's content (the
// participants first); the same chain runs right to left in Arabic.
TEST_F(DetailFixture, TabFollowsTheScreenFromTopToBottomInBothDirections) {
  const QString ready = upload(60);
  for (const bool rtl : {false, true}) {
    SCOPED_TRACE(rtl ? "right to left" : "left to right");
    navigator.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    DetailScreen* screen = open(ready);
    ASSERT_TRUE(readyOn(screen));
    // The recording's player answers on its own time (where it cannot load the recording, the
    // screen drops it and builds its actions again): the walk starts once it has answered.
    // The talk shares come last and refresh the screen (which orders its Tab stops again).
    ASSERT_TRUE(qvtest::waitUntil([&] {
      return (!Peer::playerBar(screen) || !AudioPlayerBarTestPeer::loading(Peer::playerBar(screen))) &&
             !Peer::state(screen).talkShares.isEmpty();
    }));
    auto* participants = screen->findChild<ParticipantsRow*>();
    ASSERT_NE(participants, nullptr);
    QWidget* tabBar = Peer::tabs(screen)->findChild<QTabBar*>();
    tabBar->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops{tabBar};
    for (int i = 0; i < 80; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      if (QApplication::focusWidget() == tabBar) break;
      stops << QApplication::focusWidget();
    }
    // The cycle starts with the app bar.
    while (!Peer::appBar(screen)->isAncestorOf(stops.first())) stops.move(0, stops.size() - 1);
    auto where = [&](QWidget* container) {
      QList<int> at;
      for (int i = 0; i < stops.size(); ++i)
        if (stops[i] == container || container->isAncestorOf(stops[i])) at << int(i);
      return at;
    };
    const QList<int> bar = where(Peer::appBar(screen)), tab = where(tabBar), people = where(participants);
    ASSERT_GE(bar.size(), 4);  // back, ask, bookmark, edit …
    ASSERT_FALSE(people.isEmpty());
    EXPECT_EQ(bar.last(), bar.size() - 1);  // the app bar's stops come first, together
    EXPECT_EQ(tab, QList<int>{int(bar.size())});
    EXPECT_GT(people.first(), tab.first());
    navigator.pop();
  }
  navigator.setLayoutDirection(Qt::LeftToRight);
}

// The page gives the keyboard to its tabs once the meeting is there; each action item of the minutes
// is a stop for Tab, read as the item.
TEST_F(DetailFixture, TheKeyboardStartsOnTheTabsAndReachesTheActionItems) {
  const QString ready = upload(60);
  QApplication::setActiveWindow(&navigator);
  DetailScreen* screen = open(ready);
  ASSERT_TRUE(readyOn(screen));
  QWidget* tabBar = Peer::tabs(screen)->bar();
  EXPECT_TRUE(qvtest::waitUntil([&] { return tabBar->hasFocus(); })) << QApplication::focusWidget();
  QStringList items;
  for (auto* card : screen->findChildren<ui::Card*>()) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(card);
    if (iface->role() != QAccessible::ListItem || !card->isVisibleTo(screen)) continue;
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);
    items << iface->text(QAccessible::Name);
  }
  ASSERT_FALSE(items.isEmpty()) << "the minutes hold action items";
  for (const QString& item : items) EXPECT_TRUE(item.contains(QStringLiteral(", "))) << item.toStdString();
}

// A speaker's long name, stored whole (76 Arabic letters and spaces), is cut on its chip: the
// minutes stay inside the window at every size and in either direction. As an action item's owner
// it keeps to itself: the item's line reads in the direction of its own words.
TEST_F(DetailFixture, ALongNameInAnotherScriptKeepsTheMinutesInsideTheWindow) {
  const QString name = QStringLiteral(u"عبد الرحمن بن محمد بن عبد الله بن عبد العزيز بن فيصل بن تركي آل سعود الحربيي");
  ASSERT_EQ(name.size(), 76);
  const QString id = upload();
  run(api().meetings().patchMeeting(id, QJsonObject{{"Speaker 1", name}}));
  struct Variant {
    const char* suffix;
    ui::Theme::Mode mode;
    const char* locale;
    QSize size;
  };
  const Variant variants[] = {{"", ui::Theme::Mode::Light, "en", {460, 900}},
                              {"_dark", ui::Theme::Mode::Dark, "en", {460, 900}},
                              {"_ar", ui::Theme::Mode::Light, "ar", {460, 900}},
                              {"_wide", ui::Theme::Mode::Light, "en", {1280, 800}},
                              {"_narrow", ui::Theme::Mode::Light, "en", {400, 480}}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.suffix);
    ui::Theme::install(v.mode);
    setInterfaceLocale(AppLocale(QString::fromLatin1(v.locale)));
    const bool rtl = QString::fromLatin1(v.locale) == "ar";
    navigator.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    navigator.resize(v.size);
    DetailScreen* screen = open(id);
    ASSERT_TRUE(readyOn(screen));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).talkShares.isEmpty(); }));
    MinutesTab* tab = Peer::minutesTab(screen);
    EXPECT_TRUE(qvtest::waitUntil([&] { return tab->widget()->width() <= tab->viewport()->width(); }))
        << tab->widget()->width() << " in " << tab->viewport()->width();
    ParticipantsRow* row = Peer::participants(screen);
    ASSERT_TRUE(row);
    for (auto* chip : row->findChildren<QAbstractButton*>())
      if (chip->isVisibleTo(row)) EXPECT_LE(chip->width(), row->width()) << chip->accessibleName().toStdString();
    // The owner's line, as a text document lays it out (a selectable label is one).
    QLabel* line = nullptr;
    for (auto* label : tab->findChildren<QLabel*>())
      if (label->text().contains(name) && label->text().contains(QStringLiteral("  ·  "))) line = label;
    ASSERT_TRUE(line);
    QTextDocument document;
    document.setPlainText(line->text());
    EXPECT_EQ(document.begin().textDirection(), rtl ? Qt::RightToLeft : Qt::LeftToRight);
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_minutes_long_name%1").arg(v.suffix), v.size);
    navigator.pop();
  }
  ui::Theme::install(ui::Theme::Mode::Light);
  navigator.setLayoutDirection(Qt::LeftToRight);
  navigator.resize(460, 900);
}

TEST_F(DetailFixture, Renderings) {
  struct Variant {
    const char* suffix;
    ui::Theme::Mode mode;
    const char* locale;
    QSize size;
  };
  const Variant variants[] = {{"", ui::Theme::Mode::Light, "en", {460, 900}},
                              {"_dark", ui::Theme::Mode::Dark, "en", {460, 900}},
                              {"_ar", ui::Theme::Mode::Light, "ar", {460, 900}},
                              {"_wide", ui::Theme::Mode::Light, "en", {1280, 800}}};
  svc().setProcessingDelay(std::chrono::seconds(120));
  const QString processing = upload(90);
  svc().setProcessingDelay(std::chrono::milliseconds(0));  // ready at once
  const QString ready = upload(240);
  run(api().meetings().patchMeeting(ready, QJsonObject{{"Speaker 2", "Bea Okafor"}}, true));
  run(api().tasks().setTaskDone(ready, 1, true));  // one action item done, the others open
  for (const Variant& v : variants) {
    ui::Theme::install(v.mode);
    setInterfaceLocale(AppLocale(QString::fromLatin1(v.locale)));
    navigator.setLayoutDirection(QString::fromLatin1(v.locale) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    navigator.resize(v.size);

    DetailScreen* p = open(processing);
    ASSERT_TRUE(qvtest::waitUntil([&] { return Peer::views(p)->currentIndex() == 1; }));
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_processing%1").arg(v.suffix), v.size);
    navigator.pop();

    DetailScreen* screen = open(ready);
    ASSERT_TRUE(readyOn(screen));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).talkShares.isEmpty(); }));
    ASSERT_TRUE(qvtest::waitForAnimations());
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_minutes%1").arg(v.suffix), v.size);
    // Down to the action items.
    for (ui::Card* card : Peer::minutesTab(screen)->findChildren<ui::Card*>())
      if (QAccessible::queryAccessibleInterface(card)->role() == QAccessible::ListItem) {
        Peer::minutesTab(screen)->ensureWidgetVisible(card, 0, 200);
        break;
      }
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_action_items%1").arg(v.suffix), v.size);
    // The transcript from its top: the hint above the first segment.
    Peer::tabs(screen)->setCurrentIndex(1);
    qvtest::runQueued();
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_transcript_hint%1").arg(v.suffix), v.size);
    Peer::state(screen).playingSegment = 3;
    screen->jumpToSegment(2);
    qvtest::runQueued();  // the transcript scrolls to the line once laid out
    Peer::refresh(screen);
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_transcript%1").arg(v.suffix), v.size);
    navigator.pop();
  }
}

// Minutes and transcript lay each text out by its own direction: the service's English title,
// minutes and lines in an Arabic window; an Arabic title, Arabic and Hebrew speaker names and an
// Arabic line in an English window.
TEST_F(DetailFixture, MixedDirectionRenderings) {
  svc().setProcessingDelay(std::chrono::milliseconds(200));
  const auto uploadTitled = [&](const QString& title) {
    const QString wav = files.filePath(QStringLiteral("%1.wav").arg(1717171717171 + uploads++));
    QFile file(wav);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(apitest::wavBytes(44 + 240 * 32000, 'a'));
    file.close();
    UploadFields fields;
    fields.title = title;
    const auto outcome = run(api().upload().uploadMeeting(wav, {}, std::nullopt, std::nullopt, fields));
    EXPECT_TRUE(outcome.ok()) << apitest::describe(outcome.error);
    return outcome.ok() ? *outcome.value : QString();
  };
  const auto ready = [&](const QString& id) {
    return qvtest::waitUntil(
        [&] {
          const auto meeting = run(api().meetings().getMeeting(id));
          return meeting.ok() && meeting.value->status == qv::MeetingStatus::Ready;
        },
        10000);
  };
  const QString english = uploadTitled(QStringLiteral("Budget review with the regional sales teams (draft)."));
  const QString mixed = uploadTitled(QStringLiteral(u"مراجعة الميزانية مع فرق المبيعات الإقليمية (مسودة)."));
  ASSERT_TRUE(ready(english));
  ASSERT_TRUE(ready(mixed));
  run(api().meetings().patchMeeting(english, QJsonObject{{"Speaker 2", "Bea Okafor"}}));
  run(api().meetings().patchMeeting(
      mixed, QJsonObject{{"Speaker 1", QStringLiteral(u"سارة الحربي")}, {"Speaker 2", QStringLiteral(u"דנה כהן")}}));
  ASSERT_TRUE(run(api().minutes().editSegment(mixed, 1, QStringLiteral(u"نعم، ميزانية 2026 جاهزة تقريبًا."))).ok());

  struct Case {
    QString id;
    const char* locale;
    Qt::LayoutDirection direction;
    const char* suffix;
  };
  const Case cases[] = {{english, "ar", Qt::RightToLeft, "_mixed_ar"}, {mixed, "en", Qt::LeftToRight, "_mixed_en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    setInterfaceLocale(AppLocale(QString::fromLatin1(c.locale)));
    navigator.setLayoutDirection(c.direction);
    DetailScreen* screen = open(c.id);
    ASSERT_TRUE(readyOn(screen));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !Peer::state(screen).talkShares.isEmpty(); }));
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_minutes%1").arg(c.suffix));
    screen->jumpToSegment(1);
    Peer::refresh(screen);
    qvtest::renderToPng(&navigator, QStringLiteral("meeting_detail_transcript%1").arg(c.suffix));
    navigator.pop();
  }
  navigator.setLayoutDirection(Qt::LeftToRight);
}
