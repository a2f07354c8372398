// Share-link expiry, glossary input, export sections, local dates and the due in shared texts
// (English system catalogue).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <time.h>

#include "features/meeting/edit/glossary_terms.h"
#include "features/meeting/share/export_sections.h"
#include "features/meeting/share/share_expiry.h"
#include "features/tasks/tasks_model.h"
#include "features/teams/teams_model.h"
#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/locale_format.h"
#include "l10n/whatsapp_text.h"

namespace {

// Runs the test body in another time zone (a POSIX TZ text) and restores the process's own.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* tz) : _had(qEnvironmentVariableIsSet("TZ")), _old(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
  }
  ~TimeZoneScope() {
    if (_had)
      qputenv("TZ", _old);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  bool _had;
  QByteArray _old;
};

TEST(ShareExpiry, DateInLocalTimeOrNeverExpires) {
  {
    const TimeZoneScope utcPlusTwo("EET-2");
    EXPECT_EQ(shareExpiryLabel("2025-03-07T23:30:00Z", "en"), "Link expires 8 Mar");
    EXPECT_EQ(shareExpiryLabel("2025-03-07T23:30:00.123456+00:00", "fr"), "Link expires 8 mars")
        << "the date follows the given locale, the sentence the system's";
  }
  {
    const TimeZoneScope utc("UTC0");
    EXPECT_EQ(shareExpiryLabel("2025-03-07T23:30:00Z", "en"), "Link expires 7 Mar");
  }
  for (const QJsonValue& never :
       {QJsonValue(), QJsonValue(QJsonValue::Undefined), QJsonValue("soon"), QJsonValue(""), QJsonValue(1741390200)}) {
    EXPECT_EQ(shareExpiryLabel(never, "en"), "Link never expires") << never.toVariant().toString().toStdString();
  }
}

TEST(LocalDates, PatternsInTheLocaleAfterConversionToLocalTime) {
  const TimeZoneScope utcMinusFive("EST5");
  const QDateTime instant = *parseIsoInstant("2026-03-02T14:05:00Z");
  EXPECT_EQ(formatLocalDate(instant, "EEE d MMM, h:mm a", "en"), "Mon 2 Mar, 9:05 AM");
  EXPECT_EQ(formatLocalDate(instant, "d MMM yyyy", "de"), "2 März 2026");
  EXPECT_EQ(formatLocalDate(QStringLiteral("2026-03-02T04:00:00+02:00"), "d MMM", "en"), "1 Mar");
  EXPECT_EQ(formatLocalDate(QStringLiteral("yesterday"), "d MMM", "en"), std::nullopt);
}

TEST(Glossary, FirstBrokenRuleGivesTheMessage) {
  QStringList full;
  for (int i = 0; i < 50; ++i) full << QString("Term %1").arg(i);
  const QStringList few{"Quorvanta", "Dana"};
  const struct {
    QStringList terms;
    QString input;
    std::optional<QString> message;
  } cases[] = {
      {few, "x", "Terms need at least 2 characters."},
      {few, "   x   ", "Terms need at least 2 characters."},
      {few, "ab", std::nullopt},
      {few, QString(50, 'a'), std::nullopt},
      {few, "  " + QString(50, 'a') + "  ", std::nullopt},
      {few, QString(51, 'a'), "Terms can be 50 characters at most."},
      {few, "  qUORVANTA ", "\"\u2068qUORVANTA\u2069\" is already in the list."},
      {full, "New term", "Up to 50 terms — remove one first."},
      {full, "term 7", "\"\u2068term 7\u2069\" is already in the list."},
      {full.mid(1), "New term", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(glossaryAddError(c.terms, c.input), c.message) << c.input.toStdString();
}

TEST(ExportSections, FixedOrderLabelsAndEncoding) {
  QStringList keys;
  for (const ExportSection section : pdfSectionOrder()) keys << exportSectionKey(section);
  EXPECT_EQ(keys,
            (QStringList{"summary", "key_points", "decisions", "notes", "action_items", "follow_ups", "transcript"}));
  EXPECT_EQ(pdfSectionsParam(defaultPdfSections()), "summary,key_points,decisions,notes,action_items,follow_ups");
  EXPECT_EQ(pdfSectionsParam({ExportSection::FollowUps, ExportSection::Summary}), "summary,follow_ups");
  // A value outside the known sections (a newer build's, read back) is left out of the request.
  EXPECT_EQ(pdfSectionsParam({ExportSection::Transcript, static_cast<ExportSection>(99)}), "transcript");
  EXPECT_EQ(pdfSectionsParam({}), "");
  QSet<ExportSection> all(pdfSectionOrder().cbegin(), pdfSectionOrder().cend());
  EXPECT_EQ(pdfSectionsParam(all), keys.join(","));

  const auto l10n = systemL10n();
  QStringList labels;
  for (const ExportSection section : pdfSectionOrder()) labels << pdfSectionLabel(*l10n, section);
  EXPECT_EQ(labels, (QStringList{"Summary", "Key takeaways", "Decisions", "Notes", "Action items", "Follow-ups",
                                 "Full transcript"}));
  // A section without a label of its own names no text of another.
  EXPECT_EQ(pdfSectionLabel(*l10n, static_cast<ExportSection>(99)), QString());
}

}  // namespace

// Every text that is sent on (the minutes as a message or e-mail, a task shared from the task list
// or a team, an owner's items) reads a due as the screens do: the day its due date or its words
// name, whatever stale words the service left beside a date; words that name no day stay as sent.
TEST(ActionItemDue, SharedTextsReadTheDueAsTheScreensDo) {
  const auto t = systemL10n();
  const QDate today = QDate::currentDate();
  struct Case {
    const char* due;      // JSON: the due as the service sent it
    const char* dueDate;  // JSON
    QString shown;        // what the texts write
  } cases[] = {
      {R"("Thursday")", R"("2026-12-24")", dueDayText(QDate(2026, 12, 24), today)},
      {R"("2026-12-28")", "null", dueDayText(QDate(2026, 12, 28), today)},
      {R"(" next week ")", "null", "next week"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.due);
    const QJsonObject item = QJsonDocument::fromJson(QStringLiteral(R"({"task": "Pay", "owner": "Ann", "due": %1,
        "due_date": %2, "meeting_id": "m-1", "idx": 0, "meeting_title": "Sync"})")
                                                         .arg(c.due, c.dueDate)
                                                         .toUtf8())
                                 .object();
    const QString suffix = t->whatsappDueSuffix(isolate(c.shown));
    EXPECT_TRUE(formatMinutesWhatsapp(std::nullopt, QJsonObject{{"action_items", QJsonArray{item}}}, {"action_items"},
                                      {}, "Sync")
                    .contains("• Pay — _Ann_" + suffix + "\n"));
    const QString dueLine = t->taskShareDue(isolate(c.shown));
    EXPECT_TRUE(taskShareText(*t, qv::Task::fromJson(item)).split('\n').contains(dueLine));
    EXPECT_TRUE(teamTaskShareText(*t, qv::TeamTask::fromJson(item)).split('\n').contains(dueLine));
    EXPECT_TRUE(ownerItemsText(*t, "Ann", {std::make_shared<qv::Task>(qv::Task::fromJson(item))})
                    .contains("• Pay" + suffix + "\n"));
  }
}
