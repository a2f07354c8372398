#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/share.h"
#include "share/share_plugin.h"
#include "tests/platform/plugin_host.h"
#include "tests/support/screen_test.h"

namespace {

// The e-mail goes to the mail program through Simple MAPI with its subject, text and files; when
// the mail program refuses, a mailto address (without the files) is the last resort, and a user
// who closes the message unsent has had it.
TEST(SimpleMapi, TheMessageGoesThroughMapiAndAFailureFallsBackToMailto) {
  platformtest::TestEngine engine;
  QStringList opened;
  auto* registrar = engine.registrar("SharePlugin");
  registrar->AddPlugin(std::make_unique<share::SharePlugin>(registrar->messenger(), [&](const std::string& target) {
    opened << QString::fromStdString(target);
    return true;
  }));
  QTemporaryDir dir;
  const QString record = dir.filePath("message.txt");
  qputenv("QV_FAKE_MAPI_RECORD", QDir::toNativeSeparators(record).toUtf8());
  setMailLibraryForTest(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(QV_FAKE_MAPI)));
  const QStringList files{dir.filePath("Q3 minutes ✓.pdf"), dir.filePath("notes.md")};
  const QString subject = QStringLiteral("Minutes: Q3 — Größe");

  struct Case {
    const char* answer;  // the MAPI result the mail program gives
    QStringList mailto;  // what the fallback opened
    MailOutcome outcome;
  };
  const Case cases[] = {
      {"0", {}, MailOutcome::Composed},  // taken
      {"1", {}, MailOutcome::Composed},  // closed unsent by the user
      {"2", {"mailto:?subject=Minutes%3A%20Q3%20%E2%80%94%20Gr%C3%B6%C3%9Fe&body=Hi"},
       MailOutcome::ComposedWithoutFiles},  // refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    opened.clear();
    QFile::remove(record);
    qputenv("QV_FAKE_MAPI_ANSWER", c.answer);
    EXPECT_EQ(QCoro::waitFor(Share::instance().email(subject, QStringLiteral("Hi"), files)), c.outcome);
    QFile made(record);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly)) << "the MAPI call was made";
    EXPECT_EQ(QString::fromUtf8(made.readAll()),
              "subject " + subject + "\ntext Hi\nfile " + QDir::toNativeSeparators(files[0]) +
                  " as Q3 minutes ✓.pdf\nfile " + QDir::toNativeSeparators(files[1]) +
                  " as notes.md\nrecipients 0 flags 9\n");
    EXPECT_EQ(opened, c.mailto);
  }

  // Without the library at all, the mailto address goes out too.
  opened.clear();
  setMailLibraryForTest(dir.filePath("missing.dll"));
  EXPECT_EQ(QCoro::waitFor(Share::instance().email(QStringLiteral("Minutes"), QString(), files)),
            MailOutcome::ComposedWithoutFiles);
  EXPECT_EQ(opened, QStringList{"mailto:?subject=Minutes"});
  setMailLibraryForTest({});
}

}  // namespace
