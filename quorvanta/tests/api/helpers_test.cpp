// JSON helpers, the preferences facade and analytics.

#include "core/json_util.h"
#include "platform/analytics.h"
#include "platform/credential_store.h"
#include "store/pref_keys.h"
#include "tests/api/run_task.h"

#include <gtest/gtest.h>
#include <QFile>

// A bare scalar is a whole document here, as is null: decode answers null with a value that is
// QJsonValue::Null, and keeps the empty result for text that is not one JSON value.
TEST(JsonUtil, DecodesEveryKindAtTheTop) {
  EXPECT_EQ(json::decode(QByteArray("5")), QJsonValue(5));
  EXPECT_EQ(json::decode(QByteArray(" \"x\" ")), QJsonValue(QStringLiteral("x")));
  EXPECT_EQ(json::decode(QByteArray("null")), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(json::decode(QByteArray("false")), QJsonValue(false));
  EXPECT_TRUE(json::decode(QByteArray("{}"))->isObject());
  EXPECT_TRUE(json::decode(QByteArray("[]"))->isArray());
  // "1,2" and "1],[2" catch a decoder that reads scalars by wrapping the text in brackets: "1,2"
  // would turn into the valid array [1,2], and blank text into []. Neither holds exactly one
  // value, so both must be refused.
  for (const char* bad : {"", "  ", "1,2", "1],[2", "{", "nul", "'x'", "[1]]"})
    EXPECT_FALSE(json::decode(QByteArray(bad))) << bad;
}

TEST(JsonUtil, WholeNumbersAndTheirText) {
  EXPECT_EQ(json::wholeNumber(*json::decode(QByteArray("3"))), 3);
  EXPECT_EQ(json::wholeNumber(*json::decode(QByteArray("3.0"))), 3);
  // 2^53 + 1, the first whole number a double cannot hold: passing through one would give
  // 9007199254740992, so the decoded value must stay a 64-bit integer up to here.
  EXPECT_EQ(json::wholeNumber(*json::decode(QByteArray("9007199254740993"))), 9007199254740993LL);
  EXPECT_FALSE(json::wholeNumber(*json::decode(QByteArray("3.5"))));
  // A string of digits is not converted, whereas 3.0 above counts as whole because it has no
  // fraction.
  EXPECT_FALSE(json::wholeNumber(QJsonValue(QStringLiteral("3"))));
  EXPECT_EQ(json::numberText(*json::decode(QByteArray("42"))), QStringLiteral("42"));
  EXPECT_EQ(json::numberText(*json::decode(QByteArray("2.0"))), QStringLiteral("2"));
  EXPECT_EQ(json::numberText(*json::decode(QByteArray("0.1"))), QStringLiteral("0.1"));
  EXPECT_EQ(json::numberText(*json::decode(QByteArray("-1.25"))), QStringLiteral("-1.25"));
  // QString() compares equal to any empty string, so this asks for no text and does not tell null
  // from empty.
  EXPECT_EQ(json::numberText(QJsonValue(QStringLiteral("1"))), QString());
}

TEST(JsonUtil, OrderedObjectKeepsInsertionOrder) {
  json::OrderedObject body{{"z", 1}, {"a", QJsonValue::Null}};
  // Adding "z" again replaces its value where it stands: z goes from 1 to 2 and stays first. A
  // QJsonObject would sort the keys and write a, m, z.
  body.add("m", QJsonArray{"x", true}).add("z", 2);
  EXPECT_EQ(body.toJson(), QByteArray(R"({"z":2,"a":null,"m":["x",true]})"));
  EXPECT_EQ(json::OrderedObject().toJson(), QByteArray("{}"));
  EXPECT_EQ(json::encode(QJsonValue(QStringLiteral("a\"b"))), QByteArray(R"("a\"b")"));
}

// A key that is null and one that is missing both read as no value; a value of the wrong kind
// throws instead of passing for an absent one.
TEST(JsonUtil, TypedReadsFailWithTypeErrors) {
  const QJsonObject o = json::decode(QByteArray(R"({"s":"x","n":null,"l":[{"a":1}],"bad":[1]})"))->toObject();
  EXPECT_EQ(json::optionalString(o, "s"), QStringLiteral("x"));
  EXPECT_FALSE(json::optionalString(o, "n"));
  EXPECT_FALSE(json::optionalString(o, "missing"));
  EXPECT_THROW(json::optionalString(o, "l"), JsonTypeError);
  EXPECT_EQ(json::asObjectList(o.value("l"), "l").size(), 1);
  // The list itself is an array, but its element 1 is not an object, so the elements are checked
  // too.
  EXPECT_THROW(json::asObjectList(o.value("bad"), "bad"), JsonTypeError);
  EXPECT_THROW(json::asObject(o.value("missing"), "missing"), JsonTypeError);
  EXPECT_TRUE(json::optionalObjectList(o, "n").isEmpty());
}

TEST(Prefs, ValuesByKeyWithTheirOwnDefaults) {
  Prefs::useTemporaryFile();
  EXPECT_EQ(Prefs::getString("a_text", "dflt"), QStringLiteral("dflt"));
  EXPECT_FALSE(Prefs::string("a_text"));
  EXPECT_TRUE(Prefs::getBool("a_flag", true));
  EXPECT_EQ(Prefs::getInt("a_count", 7), 7);
  EXPECT_EQ(Prefs::getStringList("a_list", {"d"}), QStringList{"d"});

  Prefs::setString("a_text", "héllo, wörld");
  Prefs::setBool("a_flag", false);
  Prefs::setInt("a_count", -12);
  Prefs::setStringList("a_list", {"one"});
  // A stored empty list must stay distinct from a key never set: the read below passes {"d"} as
  // its default and still expects {}.
  Prefs::setStringList("empty_list", {});
  // An item holding a comma must not be split in two, and the empty last item must not be dropped.
  Prefs::setStringList("two_list", {"a,b", ""});
  ASSERT_TRUE(Prefs::sync());
  EXPECT_TRUE(Prefs::fileName().contains("prefs.ini"));
  EXPECT_TRUE(QFile::exists(Prefs::fileName()));

  EXPECT_EQ(Prefs::string("a_text"), QStringLiteral("héllo, wörld"));
  EXPECT_FALSE(Prefs::getBool("a_flag", true));
  EXPECT_EQ(Prefs::getInt("a_count", 0), -12);
  EXPECT_EQ(Prefs::getStringList("a_list"), QStringList{"one"});
  EXPECT_EQ(Prefs::getStringList("empty_list", {"d"}), QStringList{});
  EXPECT_EQ(Prefs::getStringList("two_list"), (QStringList{"a,b", ""}));

  // A value of another kind reads as the default.
  EXPECT_TRUE(Prefs::getBool("a_text", true));
  // The default must come back, not the 0 that a failed number conversion gives in Qt.
  EXPECT_EQ(Prefs::getInt("a_text", 3), 3);
  EXPECT_EQ(Prefs::getStringList("a_text", {"d"}), QStringList{"d"});

  Prefs::remove("a_text");
  EXPECT_FALSE(Prefs::contains("a_text"));

  // A new test file starts empty.
  Prefs::useTemporaryFile();
  // The key held -12 in the file before, so finding it here would mean that values leak from one
  // test into the next.
  EXPECT_FALSE(Prefs::contains("a_count"));
}

TEST(Analytics, FirstUploadSetsTheFlagOnce) {
  Prefs::useTemporaryFile();
  ASSERT_TRUE(apitest::run(Analytics::recordingUploaded()).ok());
  EXPECT_TRUE(prefs::analyticsFirstRecordingSent.get());
  ASSERT_TRUE(apitest::run(Analytics::recordingUploaded()).ok());
  EXPECT_TRUE(prefs::analyticsFirstRecordingSent.get());
  // The answer is still false after two successful uploads, so the flag set above does not depend
  // on a true one.
  EXPECT_FALSE(*apitest::run(Analytics::_ensure()).value);
}

// The platform's secret store, where one is reachable (a Secret Service session); skipped
// otherwise. Never falls back to a plain-text file.
TEST(KeychainCredentialStore, WritesReadsAndRemoves) {
  KeychainCredentialStore store(QStringLiteral("Quorvanta test"));
  const QString key = QStringLiteral("probe-token");
  const auto written = apitest::run(store.write(key, QStringLiteral("s3cret")), 10000);
  // The first write doubles as the probe for a store: its failure skips the test, while a failure
  // in any later step counts as a real one.
  if (!written.ok()) {
    std::string why = "unknown";
    try {
      std::rethrow_exception(written.error);
    } catch (const std::exception& e) { why = e.what(); }
    GTEST_SKIP() << "no secret store reachable: " << why;
  }
  const auto read = apitest::run(store.read(key), 10000);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read.value, std::optional<QString>(QStringLiteral("s3cret")));
  ASSERT_TRUE(apitest::run(store.remove(key), 10000).ok());
  const auto gone = apitest::run(store.read(key), 10000);
  ASSERT_TRUE(gone.ok());
  // Reading a removed key succeeds with an empty optional; the outer value is the task's result,
  // the inner one the secret.
  EXPECT_FALSE(*gone.value);
  EXPECT_TRUE(apitest::run(store.remove(key), 10000).ok());  // removing nothing succeeds
}
