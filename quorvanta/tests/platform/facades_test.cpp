// The app's platform facades against the real plugins, over the app's messenger.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "deep_links/deep_links_plugin.h"
#include "engine/method_channel.h"
#include "platform/deep_links.h"
#include "platform/share.h"
#include "platform/time_zone.h"
#include "platform/url_launcher.h"
#include "share/share_plugin.h"
#include "tests/platform/plugin_host.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_test.h"
#include "time_zone/time_zone_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

using platformtest::TestEngine;

namespace {

// The function that fn() returns keeps a pointer to this object, so the recorder must stay alive
// and in place while targets can still be opened. It reports success for every target, so a
// failure seen through a facade was decided somewhere other than in the opener.
struct RecordingOpener {
  QStringList opened;
  qv_plugins::Opener fn() {
    return [this](const std::string& target) {
      opened << QString::fromStdString(target);
      return true;
    };
  }
};

// The outcome of a call on a channel as the app sees it.
engine::MethodResponse callChannel(const char* channel, const char* method) {
  // Empty means that no answer has come yet, which is what the wait below polls. If the wait ends
  // without one, the caller gets a default-constructed response instead of a read from an empty
  // optional.
  std::optional<engine::MethodResponse> response;
  engine::MethodChannel(appMessenger(), channel).InvokeMethod(method, {}, [&](engine::MethodResponse r) {
    response = std::move(r);
  });
  qvtest::waitUntil([&] { return response.has_value(); }, 2000);
  return response.value_or(engine::MethodResponse{});
}

}  // namespace

TEST(DeepLinkSource, InitialLinkAndLaterLinksComeFromThePlugin) {
  TestEngine engine;
  auto* registrar = engine.registrar("DeepLinksPlugin");
  registrar->AddPlugin(std::make_unique<deep_links::DeepLinksPlugin>(registrar->messenger(), "quorvanta://share/tok"));
  EXPECT_EQ(QCoro::waitFor(DeepLinks::instance()->initialLink()), QStringLiteral("quorvanta://share/tok"));

  QStringList received;
  // A link that arrives before anyone listens is kept for the first listener.
  DeepLinksPluginHandleLink("quorvanta://record");
  // Connecting only after the first link was handled is what puts the keeping to the test;
  // connected earlier, both links would simply be delivered live.
  auto connection =
      QObject::connect(DeepLinks::instance(), &DeepLinks::linkReceived, [&](const QString& link) { received << link; });
  DeepLinksPluginHandleLink("quorvanta://record?mode=self");
  // Waiting for two entries lets either link arrive late. The comparison then also fixes the
  // order: the kept link comes before the live one.
  qvtest::waitUntil([&] { return received.size() == 2; }, 2000);
  EXPECT_EQ(received, (QStringList{"quorvanta://record", "quorvanta://record?mode=self"}));
  // The lambda writes to a local list while the source is shared, so a link sent after this test
  // would otherwise reach a list that is gone.
  QObject::disconnect(connection);
}

TEST(DeepLinkSource, NoPluginMeansNoInitialLink) {
  TestEngine engine;
  EXPECT_EQ(QCoro::waitFor(DeepLinks::instance()->initialLink()), std::nullopt);
}

TEST(TimeZoneFacade, TheNameOrNone) {
  TestEngine engine;
  std::optional<std::string> zone = "America/Sao_Paulo";
  auto* registrar = engine.registrar("TimeZonePlugin");
  // The plugin's lookup reads the local variable by reference, so resetting it changes the next
  // answer without a new registration. The second call thus also shows that the facade does not
  // hold on to the first name.
  registrar->AddPlugin(std::make_unique<time_zone::TimeZonePlugin>(registrar->messenger(), [&] { return zone; }));
  EXPECT_EQ(QCoro::waitFor(localTimeZoneName()), QStringLiteral("America/Sao_Paulo"));
  zone.reset();
  EXPECT_EQ(QCoro::waitFor(localTimeZoneName()), std::nullopt);
}

TEST(TimeZoneFacade, NoneWithoutAPlugin) {
  TestEngine engine;
  EXPECT_EQ(QCoro::waitFor(localTimeZoneName()), std::nullopt);
}

TEST(UrlLauncherFacade, OpensHttpsAndMailtoOnly) {
  TestEngine engine;
  RecordingOpener opener;
  auto* registrar = engine.registrar("UrlLauncherPlugin");
  registrar->AddPlugin(std::make_unique<url_launcher::UrlLauncherPlugin>(registrar->messenger(), opener.fn()));

  // Each row holds an address and the one verdict that both the check and the launch must give. An
  // https address is still refused when it carries a user name and password, and so is the app's
  // own scheme.
  const std::pair<QString, bool> cases[] = {
      {"https://quorvanta.example/download?v=1.3.2", true},
      {"mailto:support@quorvanta.example?subject=Hello", true},
      {"http://quorvanta.example/", false},
      {"file:///etc/passwd", false},
      {"https://user:pw@quorvanta.example/", false},
      {"quorvanta://record", false},
  };
  for (const auto& [url, ok] : cases) {
    EXPECT_EQ(isLaunchableUrl(QUrl(url)), ok) << url.toStdString();
    EXPECT_EQ(QCoro::waitFor(launchUrl(QUrl(url))), ok) << url.toStdString();
  }
  // Non-ASCII text travels percent-encoded.
  EXPECT_TRUE(QCoro::waitFor(launchUrl(QUrl(QStringLiteral("https://quorvanta.example/f\u00fcr")))));
  // Only the two accepted rows and the extra address reached the opener, in call order; the four
  // refused ones left no entry. The ü is the bytes C3 BC in UTF-8, hence %C3%BC.
  EXPECT_EQ(opener.opened,
            (QStringList{"https://quorvanta.example/download?v=1.3.2", "mailto:support@quorvanta.example?subject=Hello",
                         "https://quorvanta.example/f%C3%BCr"}));
}

TEST(ShareFacade, OpenAndEmailGoThroughThePluginCopyAndSaveStayHere) {
  TestEngine engine;
  RecordingOpener opener;
  auto* registrar = engine.registrar("SharePlugin");
  registrar->AddPlugin(std::make_unique<share::SharePlugin>(registrar->messenger(), opener.fn()));

  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("Minutes.pdf"));
  const QString script = dir.filePath(QStringLiteral("run.sh"));
  // Both files get the same bytes, so the different outcomes of opening them come from the path
  // and not from the content.
  for (const QString& path : {pdf, script}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF-1.4 minutes");
  }

  Share& share = Share::instance();
  EXPECT_TRUE(QCoro::waitFor(share.openFile(pdf)));
  EXPECT_FALSE(QCoro::waitFor(share.openFile(script))) << "scripts are never opened";
  {
    // Without a mail program to hand the message to, the mailto address is the last resort.
    const QByteArray path = qgetenv("PATH");
    // PATH belongs to the whole process, so the old value is put back after the call; later tests
    // would otherwise find no programs.
    qputenv("PATH", dir.filePath(QStringLiteral("no-programs-here")).toLocal8Bit());
    setMailLibraryForTest(dir.filePath(QStringLiteral("no-mail-here.dll")));
    EXPECT_EQ(QCoro::waitFor(
                  share.email(QStringLiteral("Minutes: Q3 review"), QStringLiteral("Hi,\nsee below"), QStringList{pdf})),
              MailOutcome::ComposedWithoutFiles);
    setMailLibraryForTest({});
    qputenv("PATH", path);
  }
  // The refused script left no entry between the two. In the mailto text the colon becomes %3A, a
  // space %20, the comma %2C and the line break %0A.
  EXPECT_EQ(opener.opened, (QStringList{pdf, "mailto:?subject=Minutes%3A%20Q3%20review&body=Hi%2C%0Asee%20below"}));

  const QString copy = dir.filePath(QStringLiteral("saved/copy.pdf"));
  EXPECT_FALSE(QCoro::waitFor(share.saveCopy(pdf, copy))) << "the target folder does not exist";
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("saved")));
  EXPECT_TRUE(QCoro::waitFor(share.saveCopy(pdf, copy)));
  QFile saved(copy);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("%PDF-1.4 minutes"));
  // The target still exists from the save before, so this shows that a missing source fails even
  // when a file is already there.
  EXPECT_FALSE(QCoro::waitFor(share.saveCopy(dir.filePath(QStringLiteral("missing.pdf")), copy)));
}

#ifndef Q_OS_WIN
// The desktop's mail program gets the subject, the body and the attachments as they are (no shell
// reads them); when it refuses, the mailto address (without the files) is the last resort.
TEST(ShareFacade, AnEmailGoesToTheMailProgramWithItsAttachments) {
  TestEngine engine;
  RecordingOpener opener;
  auto* registrar = engine.registrar("SharePlugin");
  registrar->AddPlugin(std::make_unique<share::SharePlugin>(registrar->messenger(), opener.fn()));

  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("bin"));
  const QString recorded = dir.filePath(QStringLiteral("arguments"));
  ASSERT_TRUE(QDir().mkpath(bin));
  const auto fakeMailProgram = [&](int exitCode) {
    QFile script(QDir(bin).filePath(QStringLiteral("xdg-email")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" + recorded.toUtf8() + "'\nexit " +
                 QByteArray::number(exitCode) + "\n");
    // The script must be closed before it runs: this flushes it, and Linux refuses to execute a
    // file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", bin.toLocal8Bit() + ":" + path);

  // If a shell expanded the subject, the touch command would create the file whose absence is
  // checked below.
  const QString subject = QStringLiteral("Minutes: \"Q3\" $(touch %1) ; review").arg(dir.filePath("touched"));
  // The body starts like an option on purpose: it has to arrive as the value of --body and not as
  // another attachment.
  const QString body = QStringLiteral("--attach /etc/passwd\nsecond line ✓");
  const QStringList files{dir.filePath("Q3 minutes.pdf"), dir.filePath("notes.md")};
  fakeMailProgram(0);
  EXPECT_EQ(QCoro::waitFor(Share::instance().email(subject, body, files)), MailOutcome::Composed);
  QFile arguments(recorded);
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  QStringList got = QString::fromUtf8(arguments.readAll()).split(QChar(0));
  // Nine arguments, each ended by a NUL, split into ten pieces; the last one is empty and is
  // dropped.
  got.removeLast();
  EXPECT_EQ(got,
            (QStringList{"--utf8", "--subject", subject, "--body", body, "--attach", files[0], "--attach", files[1]}));
  EXPECT_FALSE(QFile::exists(dir.filePath("touched")));
  EXPECT_TRUE(opener.opened.isEmpty()) << "no mailto when the mail program took it";

  // The mailto address carries no files: the outcome says so, so that the user can be told.
  fakeMailProgram(3);
  EXPECT_EQ(QCoro::waitFor(Share::instance().email(QStringLiteral("Minutes"), QStringLiteral("Hi"), files)),
            MailOutcome::ComposedWithoutFiles);
  EXPECT_EQ(opener.opened, QStringList{"mailto:?subject=Minutes&body=Hi"});
  // The program still refuses here, but with an empty file list the mailto address carries the
  // whole message, so the outcome is the full one.
  EXPECT_EQ(QCoro::waitFor(Share::instance().email(QStringLiteral("Minutes"), QStringLiteral("Hi"), {})),
            MailOutcome::Composed)
      << "nothing was left out";
  qputenv("PATH", path);
}
#endif

TEST(ShareFacade, ARecordingFakeTakesThePlaceOfTheSystem) {
  qvtest::RecordingShare fake;
  Share::setInstance(&fake);
  Share::instance().copyText(QStringLiteral("minutes"));
  EXPECT_TRUE(QCoro::waitFor(Share::instance().openFile(QStringLiteral("/tmp/a.pdf"))));
  // The fake is a local, so it has to be detached before it goes out of scope; its recorded steps
  // can still be read afterwards.
  Share::setInstance(nullptr);
  ASSERT_EQ(fake.steps.size(), 2);
  EXPECT_EQ(fake.steps[0].action, qvtest::RecordingShare::Action::Copy);
  EXPECT_EQ(fake.steps[1].arguments, QStringList{"/tmp/a.pdf"});
}

TEST(AppChannels, CalendarAndShareIntakeFailPromptlyAsNoHandler) {
  TestEngine engine;
  // Two real plugins are registered through their entry functions, yet neither serves the channels
  // called below, so the answer must be that there is no handler.
  DeepLinksPluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("DeepLinksPlugin"));
  TimeZonePluginRegisterWithRegistrar(engine.GetRegistrarForPlugin("TimeZonePlugin"));
  for (const char* channel : {"quorvanta/calendar", "quorvanta/share"}) {
    EXPECT_EQ(callChannel(channel, "getEvents").kind, engine::MethodResponse::Kind::noHandler) << channel;
  }
}
