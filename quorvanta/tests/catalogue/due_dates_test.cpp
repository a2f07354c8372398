// Due labels and list sorting; the test program runs with TZ=Europe/Berlin and English as the
// system's language.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "api/models/task.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"

namespace {

QDateTime at(const char* localDateTime) {
  return QDateTime::fromString(QString::fromLatin1(localDateTime), Qt::ISODate);
}

struct DueCase {
  const char* now;  // local date-time
  QJsonObject item;
  std::optional<QString> label;
  bool overdue;
};

}  // namespace

TEST(TaskDue, LabelsAndOverdueAcrossDaylightSavingChanges) {
  ASSERT_EQ(qgetenv("TZ"), "Europe/Berlin");
  const std::vector<DueCase> cases = {
      // 30 March 2025 has 23 hours: yesterday is still yesterday, two days ahead still two days.
      {"2025-03-30T10:00:00", {{"due_date", "2025-03-29"}}, "due 29 Mar", true},
      {"2025-03-30T00:30:00", {{"due_date", "2025-03-29"}}, "due 29 Mar", true},
      {"2025-03-30T10:00:00", {{"due_date", "2025-03-30"}}, "due today", false},
      {"2025-03-29T10:00:00", {{"due_date", "2025-03-30"}}, "due tomorrow", false},
      {"2025-03-29T10:00:00", {{"due_date", "2025-03-31"}}, "due 31 Mar", false},
      // 26 October 2025 has 25 hours.
      {"2025-10-26T10:00:00", {{"due_date", "2025-10-27"}}, "due tomorrow", false},
      {"2025-10-27T10:00:00", {{"due_date", "2025-10-26"}}, "due 26 Oct", true},
      // Done is never overdue; the label stays.
      {"2025-10-27T10:00:00", {{"due_date", "2025-10-26"}, {"done", true}}, "due 26 Oct", false},
      // Another year shows the year; earlier this year does not.
      {"2025-12-20T09:00:00", {{"due_date", "2026-01-05"}}, "due 5 Jan 2026", false},
      {"2025-12-20T09:00:00", {{"due_date", "2025-02-01"}}, "due 1 Feb", true},
      // Not yyyy-MM-dd (or not a date): the free text decides, never overdue.
      {"2025-06-01T09:00:00", {{"due_date", "2025-1-5"}, {"due", " Friday "}}, "due \u2068Friday\u2069", false},
      {"2025-06-01T09:00:00", {{"due_date", "2025-02-30"}, {"due", "next week"}}, "due \u2068next week\u2069", false},
      {"2025-06-01T09:00:00", {{"due_date", 20250101}}, std::nullopt, false},
      {"2025-06-01T09:00:00", {{"due", "   "}}, std::nullopt, false},
      {"2025-06-01T09:00:00", {}, std::nullopt, false},
      // Both: only the date counts.
      {"2025-06-01T09:00:00", {{"due_date", "2025-06-02"}, {"due", "Friday"}}, "due tomorrow", false},
      // Words that write a day are that day, as the minutes editor saves a typed one.
      {"2026-12-17T09:00:00", {{"due", "2026-12-28"}}, "due 28 Dec", false},
      {"2026-12-17T09:00:00", {{"due", "28 Dec"}}, "due 28 Dec", false},
      {"2026-12-17T09:00:00", {{"due", " 5 Jan 2027 "}}, "due 5 Jan 2027", false},
      {"2026-12-17T09:00:00", {{"due", "2026-12-01"}}, "due 1 Dec", true},
      // A day typed without its year is the next such day, not one past.
      {"2026-12-18T09:00:00", {{"due", "5 Jan"}}, "due 5 Jan 2027", false},
      {"2026-12-18T09:00:00", {{"due", "5 Jan 2026"}}, "due 5 Jan", true},
  };
  for (const auto& c : cases) {
    const qv::Task task = qv::Task::fromJson(c.item);
    const DueInfo info = taskDue(task.dueDate, task.due, task.done, at(c.now));
    EXPECT_EQ(info.label, c.label) << c.now << " " << QJsonDocument(c.item).toJson().constData();
    EXPECT_EQ(info.overdue, c.overdue) << c.now << " " << QJsonDocument(c.item).toJson().constData();
  }
}

// One reading of a due for every place that shows, edits or reminds of it: the due date, else a
// day that the words write, else none.
TEST(DueDay, TheDueDateElseADayTheWordsWrite) {
  const QDate today(2026, 12, 17);
  struct Case {
    std::optional<QString> dueDate, due;
    std::optional<QDate> day;
  };
  const std::vector<Case> cases = {
      {"2026-12-24", "Thursday", QDate(2026, 12, 24)},
      {"2026-12-24", "2026-12-28", QDate(2026, 12, 24)},  // the date set last counts
      {std::nullopt, "2026-12-28", QDate(2026, 12, 28)},
      {std::nullopt, "2027-1-5", QDate(2027, 1, 5)},
      {"2026-1-5", "28 Dec", QDate(2026, 12, 28)},  // a due date not written yyyy-MM-dd leaves the words
      {std::nullopt, " 28 dec ", QDate(2026, 12, 28)},
      {std::nullopt, "29 Feb 2028", QDate(2028, 2, 29)},
      {std::nullopt, "Thursday", std::nullopt},
      {std::nullopt, "next week", std::nullopt},
      {std::nullopt, "28", std::nullopt},
      {std::nullopt, "2026-02-30", std::nullopt},
      {std::nullopt, "28 Dec 2026 or so", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dueDay(c.dueDate, c.due, today), c.day)
        << c.dueDate.value_or("-").toStdString() << " / " << c.due.value_or("-").toStdString();
  // What the editor shows of a day reads back as that day, this year and another, past or ahead.
  for (const QDate day : {QDate(2026, 1, 31), QDate(2026, 12, 16), QDate(2026, 12, 17), QDate(2027, 1, 5),
                          QDate(2027, 3, 1), QDate(2025, 9, 30), QDate(2028, 2, 29)})
    EXPECT_EQ(dueDayFromWords(dueDayText(day, today), today), day) << dueDayText(day, today).toStdString();
  EXPECT_EQ(dueDayText(QDate(2026, 12, 28), today), "28 Dec");
  EXPECT_EQ(dueDayText(QDate(2026, 12, 17), today), "17 Dec");
  EXPECT_EQ(dueDayText(QDate(2026, 1, 31), today), "31 Jan 2026");
  EXPECT_EQ(dueDayText(QDate(2027, 1, 5), today), "5 Jan 2027");
}

// A day and month without a year are the next such day from today on, today itself included; a
// day with its year is kept as written, past or not.
TEST(DueDay, ADayWithoutItsYearIsTheNextSuchDay) {
  struct Case {
    QDate today;
    const char* words;
    QDate day;
  };
  const std::vector<Case> cases = {
      {QDate(2026, 12, 18), "5 Jan", QDate(2027, 1, 5)},
      {QDate(2026, 12, 18), "5 Jan 2026", QDate(2026, 1, 5)},
      {QDate(2026, 12, 18), "18 Dec", QDate(2026, 12, 18)},
      {QDate(2026, 12, 18), "17 Dec", QDate(2027, 12, 17)},
      {QDate(2026, 12, 18), "31 Dec", QDate(2026, 12, 31)},
      {QDate(2026, 1, 1), "1 Jan", QDate(2026, 1, 1)},
      {QDate(2026, 1, 2), "1 Jan", QDate(2027, 1, 1)},
      {QDate(2026, 12, 18), "29 Feb", QDate(2028, 2, 29)},
      {QDate(2028, 2, 29), "29 Feb", QDate(2028, 2, 29)},
      {QDate(2028, 3, 1), "29 Feb", QDate(2032, 2, 29)},
      {QDate(2096, 3, 1), "29 Feb", QDate(2104, 2, 29)},  // 2100 is not a leap year
      {QDate(2026, 12, 18), "31 Feb", QDate()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dueDayFromWords(c.words, c.today), c.day.isValid() ? std::optional(c.day) : std::nullopt)
        << c.words << " on " << c.today.toString(Qt::ISODate).toStdString();
}

TEST(FormatDatePattern, FollowsTheLocaleAndFallsBackToEnglish) {
  const QDateTime when(QDate(2025, 5, 1), QTime(14, 5));
  EXPECT_EQ(formatDatePattern("d MMM", when, "de"), "1 Mai");
  EXPECT_EQ(formatDatePattern("EEE d MMM, h:mm a", when, "en"), "Thu 1 May, 2:05 PM");
  EXPECT_EQ(formatDatePattern("d MMM yyyy", when, "xx"), "1 May 2025");
}

TEST(ParseInstant, LenientIsoForms) {
  const qint64 utc = QDateTime(QDate(2025, 5, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch();
  EXPECT_EQ(instantMs(QString("2025-05-01T10:00:00Z")), utc);
  EXPECT_EQ(instantMs(QString("2025-05-01 12:00:00.250999+02:00")), utc + 250);
  EXPECT_EQ(instantMs(QString("20250501T1000Z")), utc);
  EXPECT_EQ(instantMs(QString("2025-05-01")), QDateTime(QDate(2025, 5, 1), QTime(0, 0)).toMSecsSinceEpoch());
  for (const char* bad : {"", "yesterday", "2025-13-01", "2025-05-01T25:00", "2025-05-01T10:00:00Zjunk"})
    EXPECT_EQ(instantMs(QString(bad)), std::nullopt) << bad;
  EXPECT_EQ(instantMs(std::nullopt), std::nullopt);
}

namespace {

QStringList order(const QList<QJsonObject>& items, ListSort sort) {
  const std::function<std::optional<QString>(const QJsonObject&)> started = [](const QJsonObject& o) {
    return o.contains("started_at") ? std::optional(o["started_at"].toString()) : std::nullopt;
  };
  const std::function<std::optional<QString>(const QJsonObject&)> due = [](const QJsonObject& o) {
    return o.contains("due_date") ? std::optional(o["due_date"].toString()) : std::nullopt;
  };
  QStringList ids;
  for (const auto& item : sortItems(items, sort, started, due)) ids << item["id"].toString();
  return ids;
}

}  // namespace

TEST(SortItems, TheThreeOrders) {
  const QList<QJsonObject> items = {
      {{"id", "a"}, {"started_at", "2025-05-02T10:00:00Z"}, {"due_date", "2025-05-05"}},
      {{"id", "b"}, {"started_at", "2025-05-03T10:00:00Z"}},
      {{"id", "c"}, {"started_at", "2025-05-01T10:00:00Z"}, {"due_date", "2025-05-01"}},
      {{"id", "d"}},                                // no start at all
      {{"id", "e"}, {"started_at", "not a date"}},  // unparsable start
      {{"id", "f"}, {"started_at", "2025-04-01T10:00:00Z"}},
  };
  // Records without a start go last in both date orders.
  QStringList newest = order(items, ListSort::newest);
  EXPECT_EQ(newest.mid(0, 4), (QStringList{"b", "a", "c", "f"}));
  EXPECT_EQ(QSet<QString>(newest.begin() + 4, newest.end()), (QSet<QString>{"d", "e"}));
  QStringList oldest = order(items, ListSort::oldest);
  EXPECT_EQ(oldest.mid(0, 4), (QStringList{"f", "c", "a", "b"}));
  // Due dates first (earliest first), then the undated by later start, missing starts last.
  QStringList soonest = order(items, ListSort::dueSoonest);
  EXPECT_EQ(soonest.mid(0, 4), (QStringList{"c", "a", "b", "f"}));
  EXPECT_EQ(QSet<QString>(soonest.begin() + 4, soonest.end()), (QSet<QString>{"d", "e"}));
  // The input list is not changed.
  EXPECT_EQ(items[0]["id"].toString(), "a");
}

TEST(ListSortLabels, MenuOrderAndNames) {
  const auto l10n = lookupAppLocalizations(AppLocale(QStringLiteral("en")));
  const auto labels = listSortLabels(*l10n);
  ASSERT_EQ(labels.size(), 3);
  EXPECT_EQ(labels[0], qMakePair(ListSort::newest, QString("Newest first")));
  EXPECT_EQ(labels[1], qMakePair(ListSort::oldest, QString("Oldest first")));
  EXPECT_EQ(labels[2], qMakePair(ListSort::dueSoonest, QString("Due soonest")));
  EXPECT_EQ(listSortName(ListSort::dueSoonest), "ListSort.dueSoonest");
}
