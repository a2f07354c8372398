// What the settings screen derives from the service's records.
#include <gtest/gtest.h>

#include <QTimeZone>

#include "features/settings/account_actions.h"
#include "features/settings/letterhead.h"
#include "features/settings/settings_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

// Naming the locale keeps the expected texts independent of the machine's language.
std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations(AppLocale(u"en")); }

}  // namespace

// The switch wins over the status: off gives the off text even with a scheduled reminder. An
// unknown state such as "later" reads like no status at all, and a missing "found" counts as 0.
// The count includes the meeting that is named, so 3 adds "2 more" and 1 adds nothing.
TEST(ReminderSubtitle, FollowsTheSwitchAndTheLastRun) {
  const auto t = english();
  const QTimeZone zone("Europe/Berlin");
  // A start on this same day shows only its time, while Wednesday's, two days on, gets the weekday
  // in front.
  const QDateTime now(QDate(2026, 12, 14), QTime(9, 0), zone);  // a Monday
  const auto status = [](QJsonObject o) { return std::optional<ReminderStatus>(ReminderStatus::fromJson(o)); };
  // JSON numbers are doubles; epoch milliseconds, about 1.8e12 here, are far below 2^53 and so
  // stay exact.
  const double todayAt = double(QDateTime(QDate(2026, 12, 14), QTime(15, 30), zone).toMSecsSinceEpoch());
  const double wednesdayAt = double(QDateTime(QDate(2026, 12, 16), QTime(9, 5), zone).toMSecsSinceEpoch());
  struct Case {
    bool on;
    std::optional<ReminderStatus> status;
    QString expected;
  } cases[] = {
      {false, status({{"state", "scheduled"}}), t->reminderSubtitleOff()},
      {true, std::nullopt, t->reminderOnDefault()},
      {true, status({{"state", "later"}}), t->reminderOnDefault()},
      {true, status({{"state", "no_calendar"}}), t->reminderNoCalendar()},
      {true, status({{"state", "no_notif"}}), t->reminderNoNotif()},
      {true, status({{"state", "no_events"}, {"found", 0}}), t->reminderNoEvents()},
      {true, status({{"state", "none_pickable"}, {"found", 4}}), t->reminderNonePickable(4)},
      {true, status({{"state", "none_pickable"}}), t->reminderNonePickable(0)},
      {true, status({{"state", "scheduled"}, {"title", "Standup"}, {"startMs", todayAt}}),
       t->reminderNext(isolate("Standup"), "3:30\u202fPM")},
      {true, status({{"state", "scheduled"}, {"title", ""}, {"startMs", wednesdayAt}, {"count", 1}}),
       t->reminderNext(isolate(t->meetingFallbackTitle()), "Wed 9:05\u202fAM")},
      {true, status({{"state", "scheduled"}, {"title", "Review"}, {"startMs", todayAt}, {"count", 3}}),
       t->reminderNext(isolate("Review"), "3:30\u202fPM") + t->reminderNextMore(2)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reminderSubtitle(c.on, c.status, *t, now), c.expected) << c.expected.toStdString();
}

// The name is trimmed before its first character is taken. The e-mail address stands in only for a
// missing name: a blank one gives "?", not the "C" of its address. A character is a whole
// grapheme, so a combining accent or a joined emoji is not split, and upper-casing may lengthen
// it, as ß becomes "SS".
TEST(AccountRow, AvatarLetterTakesOneWholeCharacter) {
  struct Case {
    QJsonObject me;
    QString letter;
  } cases[] = {
      {{{"display_name", " ada "}, {"email", "x@y.z"}}, "A"},
      {{{"email", "  bob@example.com"}}, "B"},
      {{{"display_name", "   "}, {"email", "c@example.com"}}, "?"},
      {{}, "?"},
      {{{"display_name", QString::fromUtf8("e\u0301mile")}}, QString::fromUtf8("E\u0301")},
      {{{"display_name", QString::fromUtf8("\U0001F469\u200D\U0001F4BB dev")}},
       QString::fromUtf8("\U0001F469\u200D\U0001F4BB")},
      {{{"display_name", QString::fromUtf8("\u00DFtra\u00DFe")}}, "SS"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(avatarLetter(qv::AccountProfile::fromJson(c.me)), c.letter) << c.letter.toStdString();
  // Only the first letter is raised and the rest is left alone, hence "EMail"; an empty provider
  // stays empty.
  EXPECT_EQ(providerLabel("google"), "Google");
  EXPECT_EQ(providerLabel("eMail"), "EMail");
  EXPECT_EQ(providerLabel(""), "");
}

// A colour is "#" and exactly six hex digits in either case.
TEST(Letterhead, ColourTextsAndTheRowSubtitle) {
  EXPECT_EQ(brandColorOf("#4f46e5"), QColor(0x4F, 0x46, 0xE5));
  EXPECT_EQ(brandColorOf("#4F46E5"), QColor(0x4F, 0x46, 0xE5));
  // Eight digits must be refused explicitly, since QColor itself would read them as alpha plus
  // colour. A trailing space is not trimmed away.
  for (const char* invalid : {"4F46E5", "#4F46E5FF", "#4F46E", "#GGGGGG", "", "#4F46E5 ", "rgb(1,2,3)"})
    EXPECT_FALSE(brandColorOf(invalid)) << invalid;

  const auto t = english();
  EXPECT_EQ(letterheadRowSubtitle(std::nullopt, *t), t->letterheadTileSubtitle());
  EXPECT_EQ(letterheadRowSubtitle(qv::AccountProfile::fromJson({{"brand_logo", true}, {"brand_color", "#000000"}}), *t),
            t->letterheadTileSubtitle())
      << "logo and colour are listed only with a name";
  EXPECT_EQ(letterheadRowSubtitle(qv::AccountProfile::fromJson({{"brand_name", "Acme"}}), *t), isolate("Acme"));
  // Name, logo and colour follow in this order, each isolated separately so that a right-to-left
  // name cannot reorder the separators or the words after it.
  EXPECT_EQ(
      letterheadRowSubtitle(
          qv::AccountProfile::fromJson({{"brand_name", "Acme"}, {"brand_logo", true}, {"brand_color", "#000000"}}), *t),
      isolate("Acme") + " · " + isolate(t->letterheadLogoWord()) + " · " + isolate(t->letterheadColorWord()));
}
