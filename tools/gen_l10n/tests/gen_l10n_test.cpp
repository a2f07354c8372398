// gen_l10n refuses faulty catalogue data, so that the build fails instead of shipping it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What one run of the tool left behind, for the tests to check.
struct GenResult {
  // Stays apart from the statuses main returns (0, 1 or 2): -1 stands for a run that crashed, so a
  // crash never passes for a refusal of the data.
  int exitCode = -1;
  QString output;  // standard output and error
};

// A copy of the sample data in a temporary folder, and a run of the tool on it.
class DataDir {
 public:
  // Uses EXPECT because gtest's ASSERT macros return from the function, which a constructor does
  // not allow. A failed copy is therefore reported, but the test goes on.
  DataDir() {
    EXPECT_TRUE(dir.isValid());
    data = dir.filePath("data");
    QDir().mkpath(data);
    const QDir sample(QStringLiteral(QV_SAMPLE_DATA_DIR));
    for (const QString& name : sample.entryList({"*.json"}, QDir::Files))
      EXPECT_TRUE(QFile::copy(sample.filePath(name), QDir(data).filePath(name)));
  }

  // A failed ASSERT here and in the helpers below leaves only the helper; the calling test still
  // runs on to its own checks.
  void remove(const QString& name) { ASSERT_TRUE(QFile::remove(QDir(data).filePath(name))); }

  // Replaces the whole file, so a class file written this way holds nothing but the given keys.
  // The file is flushed and closed when the function returns, before the tool reads it.
  void write(const QString& name, const QByteArray& content) {
    QFile file(QDir(data).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }

  // Replaces every occurrence of `from`. The check that it occurs at all keeps a case from running
  // on undamaged data once the sample texts are reworded.
  void replaceIn(const QString& name, const QByteArray& from, const QByteArray& to) {
    QFile file(QDir(data).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    ASSERT_TRUE(content.contains(from)) << name.toStdString() << " lacks " << from.toStdString();
    write(name, content.replace(from, to));
  }

  // Runs the tool as the build does, with a "gen" folder beside the data that the tool has to
  // create itself. Merging the channels lets one string hold both the errors from stderr and the
  // counts from stdout.
  GenResult generate() {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QV_GEN_L10N), {data, dir.filePath("gen")});
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
  }

  // Owns the folder on disk and deletes it on destruction, so generated files must be examined
  // while the DataDir lives.
  QTemporaryDir dir;
  QString data;
};

TEST(GenL10n, SampleDataGeneratesEveryClassAndReportsEnglishTexts) {
  DataDir d;
  const GenResult run = d.generate();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains("AppLocalizationsDe: 4 of 8 texts identical to English")) << run.output.toStdString();
  EXPECT_TRUE(QFile::exists(d.dir.filePath("gen/app_localizations.h")));
  EXPECT_TRUE(QFile::exists(d.dir.filePath("gen/app_localizations_zh_hant_tw.cpp")));
}

// One way to spoil the sample data: `damage` is applied to a fresh copy, and `message` is a part
// of the output that the tool must then print.
struct Fault {
  const char* what;
  std::function<void(DataDir&)> damage;
  const char* message;
};

class GenL10nFaults : public ::testing::TestWithParam<Fault> {};

// Has gtest show a failing case by its description instead of its raw bytes. It is found through
// the argument's type, so it must stay in the namespace of Fault.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.what; }

// Wants exactly 1, the status for faulty data; 2 would mean a wrong command line. The message
// shows that the run failed for the intended fault and not for some other one.
TEST_P(GenL10nFaults, FailTheGeneration) {
  DataDir d;
  GetParam().damage(d);
  const GenResult run = d.generate();
  EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
  EXPECT_TRUE(run.output.contains(QString::fromUtf8(GetParam().message))) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Catalogue, GenL10nFaults,
    ::testing::Values(
        Fault{"malformed JSON", [](DataDir& t) { t.write("de.json", "{\"cancel\": \"Abbrechen\",}"); },
              "de.json: malformed JSON"},
        Fault{"a text that is no string", [](DataDir& t) { t.write("fr.json", "{\"cancel\": 5}"); },
              "fr.json: key \"cancel\": expected a text"},
        Fault{"key missing in English", [](DataDir& t) { t.replaceIn("en.json", "\"cancel\": \"Cancel\",", ""); },
              "key \"cancel\" has no English text"},
        Fault{"plural without other",
              [](DataDir& t) {
                // Renames the form instead of removing it, so the JSON stays well formed and the
                // missing "other" is what gets reported.
                t.replaceIn("fil.json", "\"other\": \"Burahin ang {0} meeting?\"",
                            "\"few\": \"Burahin ang {0} meeting?\"");
              },
              "fil.json: key \"deleteMeetingsTitle\": the \"other\" form is missing"},
        Fault{"unknown plural form", [](DataDir& t) { t.replaceIn("fil.json", "\"one\":", "\"single\":"); },
              "unknown plural form \"single\""},
        Fault{"placeholder beyond the parameters",
              [](DataDir& t) { t.replaceIn("de.json", "{0} Meetings", "{1} Meetings"); },
              "unknown placeholder \"{1}\""},
        Fault{"named placeholder", [](DataDir& t) { t.replaceIn("de.json", "{0} Meetings", "{count} Meetings"); },
              "unknown placeholder \"{count}\""},
        Fault{"unclosed placeholder", [](DataDir& t) { t.replaceIn("de.json", "{0} Meetings", "{0 Meetings"); },
              "unknown placeholder"},
        Fault{"key that is not in the key list", [](DataDir& t) { t.write("sv.json", "{\"cancle\": \"Avbryt\"}"); },
              "sv.json: key \"cancle\" is not in keys.json"},
        Fault{"missing class file", [](DataDir& t) { t.remove("ta.json"); }, "ta.json: file not found"},
        Fault{"no key list", [](DataDir& t) { t.remove("keys.json"); }, "no catalogue data"},
        Fault{"count that is a text parameter",
              [](DataDir& t) { t.replaceIn("keys.json", "\"count\": 0\n }\n]", "\"count\": 1\n }\n]"); },
              "the count parameter must be an int"},
        Fault{"unknown parameter type",
              [](DataDir& t) { t.replaceIn("keys.json", "\"type\": \"String\"", "\"type\": \"Text\""); },
              "unknown type \"Text\""}));

}  // namespace

// The texts of a program that does not link the catalogue classes: every class, English where a
// class has no text of its own, each text's UTF-8 bytes escaped; a key that is unknown or not a
// fixed text is refused.
TEST(GenL10n, PlainTextsForAProgramWithoutTheCatalogueClasses) {
  DataDir d;
  const QString header = d.dir.filePath("plain.h");
  // Counterpart of DataDir::generate for the --plain mode; every call names the same header file.
  const auto plain = [&](const QStringList& keys) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(QV_GEN_L10N), QStringList{"--plain", d.data, header} + keys);
    process.waitForFinished(30000);
    return GenResult{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                     QString::fromUtf8(process.readAll())};
  };
  const GenResult run = plain({"openSettings", "delete"});
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  QFile file(header);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray content = file.readAll();
  // Two keys make three columns: the class's code, then one text for each key.
  EXPECT_TRUE(content.contains("kPlainTexts[][3]")) << content.toStdString();
  // "Einstellungen öffnen": the ö as its two UTF-8 bytes.
  EXPECT_TRUE(content.contains("{\"de\",\n     \"Einstellungen \\303\\266ffnen\"")) << content.toStdString();
  // A row opens with a brace directly followed by the quote of its code, so counting that pair
  // counts the rows.
  EXPECT_EQ(content.count("{\""), 46) << "one row per catalogue class";

  // A single key already makes the five arguments that --plain needs, so this run gets past the
  // usage check and fails on the key itself.
  EXPECT_NE(plain({"noSuchKey"}).exitCode, 0);
  EXPECT_NE(plain({"fileInFolderQuestion"}).exitCode, 0) << "a text with parameters";
}
