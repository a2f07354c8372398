// The native plugins through their channels, as the application reaches them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "audio_recorder/audio_recorder_plugin.h"
#include "core_bridge/core_bridge.h"
#include "deep_links/deep_links_plugin.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "share/share_plugin.h"
#include "time_zone/time_zone_plugin.h"
#include "url_launcher/url_launcher_plugin.h"

using engine::EncodableMap;
using engine::EncodableValue;
using engine::MethodResponse;

namespace {

// Members are destroyed in reverse order, so the messenger goes before the runner whose address it
// was given. Each TEST_F gets a fresh fixture and therefore a messenger without handlers from
// other tests.
struct Channels : ::testing::Test {
  engine::QueueTaskRunner runner;
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(&runner);

  // Makes an asynchronous channel call look synchronous: the reply callback fills the local
  // optional while the loop below keeps running queued tasks until it is set.
  MethodResponse Invoke(const std::string& channel, const std::string& method, EncodableValue args = {}) {
    std::optional<MethodResponse> response;
    engine::MethodChannel(messenger.get(), channel).InvokeMethod(method, std::move(args), [&](MethodResponse r) {
      response = std::move(r);
    });
    // Bounded at 200 rounds, so a call that is never answered fails the expectation below instead
    // of hanging the test run.
    for (int i = 0; i < 200 && !response; ++i) runner.WaitAndRun(10);
    EXPECT_TRUE(response) << channel << " " << method << " got no answer";
    // EXPECT does not stop the test, so an unanswered call still has to return something; the
    // default response avoids reading an empty optional.
    return response.value_or(MethodResponse{});
  }

  // An empty list still gives a map, which is how the tests send a call whose argument is missing.
  // A key given twice keeps its last value.
  static EncodableValue Args(std::initializer_list<std::pair<const char*, EncodableValue>> items) {
    EncodableMap map;
    for (const auto& [key, value] : items) map[EncodableValue(key)] = value;
    return EncodableValue(map);
  }
};

// Records what a plugin asked the system to open.
struct RecordingOpener {
  // Targets in call order, including those that were turned down, because the lambda records
  // before it answers.
  std::vector<std::string> opened;
  // Read at each call, so a test can change the system's answer after the plugin was built.
  bool accept = true;
  // The returned function points back at this recorder, so the recorder must outlive the plugin
  // that holds it; the tests declare it first for that reason.
  qv_plugins::Opener fn() {
    return [this](const std::string& target) {
      opened.push_back(target);
      return accept;
    };
  }
};

}  // namespace

// ---- deep links -------------------------------------------------------------------------------

TEST(DeepLinks, InitialLinkIsTheFirstQuorvantaArgument) {
  // The cases pin down that other arguments are skipped, that the first of two links wins with its
  // letter case kept, that a bare quorvanta: is no link, and that the scheme must stand at the
  // very start.
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> link;
  } cases[] = {
      {{}, std::nullopt},
      {{"--verbose", "quorvanta://record"}, "quorvanta://record"},
      {{"QUORVANTA://share/abc", "quorvanta://record"}, "QUORVANTA://share/abc"},
      {{"https://quorvanta.example/x", "quorvanta:"}, std::nullopt},
      {{"quorvanta://record?mode=self"}, "quorvanta://record?mode=self"},
      {{"quorvanta://record x", "quorvanta://re\ncord"}, std::nullopt},  // blank, control
      {{"xquorvanta://record"}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The label guards against the first case, whose argument list is empty and has no front().
    EXPECT_EQ(deep_links::FindInitialLink(c.args), c.link) << (c.args.empty() ? std::string("(none)") : c.args.front());
  }
}

// Follows one plugin through its three states: links are kept back at first, flow after listen,
// and are kept back again after cancel. The plugin is built directly, without a registrar, and
// DeepLinksPluginHandleLink still has to find it.
TEST_F(Channels, DeepLinksAnswerTheInitialLinkAndHoldLaterLinksUntilListened) {
  deep_links::DeepLinksPlugin plugin(messenger.get(), "quorvanta://record");
  EXPECT_EQ(Invoke(deep_links::kChannel, "getInitialLink").result, EncodableValue("quorvanta://record"));

  std::vector<std::string> received;
  // The channel object is a temporary; the test relies on the handler staying registered with the
  // messenger after it is gone.
  engine::MethodChannel(messenger.get(), deep_links::kEventChannel)
      .SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> r) {
        if (call.method == "onLink" && call.arguments.Get<std::string>())
          received.push_back(*call.arguments.Get<std::string>());
        // Every call is answered, whatever its method, so the plugin's side of the exchange is
        // completed.
        r->Success();
      });

  DeepLinksPluginHandleLink("quorvanta://share/t1");
  DeepLinksPluginHandleLink("https://elsewhere.example/");  // not a deep link: dropped
  runner.RunPending();
  EXPECT_TRUE(received.empty()) << "links must wait until the application listens";

  EXPECT_EQ(Invoke(deep_links::kChannel, "listen").kind, MethodResponse::Kind::success);
  // Sent after listen while t1 was already waiting, so the comparison below also proves that kept
  // links are delivered before new ones.
  DeepLinksPluginHandleLink("quorvanta://record?mode=self");
  // Several rounds leave room for tasks that queue further tasks, such as a delivery followed by
  // its answer.
  for (int i = 0; i < 5; ++i) runner.RunPending();
  EXPECT_EQ(received, (std::vector<std::string>{"quorvanta://share/t1", "quorvanta://record?mode=self"}));

  Invoke(deep_links::kChannel, "cancel");
  DeepLinksPluginHandleLink("quorvanta://record");
  runner.RunPending();
  // Still the two links from before: the third is held back by cancel and does not reach the
  // handler.
  EXPECT_EQ(received.size(), 2u);
}

TEST_F(Channels, DeepLinksWithoutALinkAnswerNull) {
  deep_links::DeepLinksPlugin plugin(messenger.get(), std::nullopt);
  auto r = Invoke(deep_links::kChannel, "getInitialLink");
  // Having no link is a normal answer, so the kind is checked too; a null beside an error must not
  // pass.
  EXPECT_EQ(r.kind, MethodResponse::Kind::success);
  EXPECT_TRUE(r.result.IsNull());
}

// ---- time zone --------------------------------------------------------------------------------

TEST(TimeZone, NamesFromZoneinfoPathsAndWindowsKeys) {
  // The name is whatever follows the zoneinfo folder, with a leading posix/ dropped, and it may
  // have one part or several. An empty remainder, a remainder with .. parts and a path outside the
  // folder give no name.
  const std::pair<std::string, std::optional<std::string>> paths[] = {
      {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
      {"../usr/share/zoneinfo/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
      {"/usr/share/zoneinfo/posix/Asia/Tokyo", "Asia/Tokyo"},
      {"/usr/share/zoneinfo/Etc/GMT+5", "Etc/GMT+5"},
      {"/usr/share/zoneinfo/", std::nullopt},
      {"/usr/share/zoneinfo/../../etc/passwd", std::nullopt},
      {"/etc/localtime", std::nullopt},
  };
  for (const auto& [path, name] : paths) EXPECT_EQ(time_zone::IanaFromZoneinfoPath(path), name) << path;

  // The whole key has to match: Pacific Standard Time and the same key with (Mexico) appended lead
  // to different zones, and an unknown or empty key gives none.
  const std::pair<std::string, std::optional<std::string>> windows[] = {
      {"W. Europe Standard Time", "Europe/Berlin"},
      {"Pacific Standard Time", "America/Los_Angeles"},
      {"Pacific Standard Time (Mexico)", "America/Tijuana"},
      {"India Standard Time", "Asia/Kolkata"},
      {"UTC", "Etc/UTC"},
      {"Tokyo Standard Time", "Asia/Tokyo"},
      {"Unknown Standard Time", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, name] : windows) EXPECT_EQ(time_zone::IanaFromWindowsZone(key), name) << key;
}

TEST_F(Channels, TimeZoneAnswersTheProvidersNameOrUnavailable) {
  std::optional<std::string> zone = "Europe/Vienna";
  // The provider reads zone by reference at each call, so resetting the variable below changes the
  // next answer without building a new plugin.
  time_zone::TimeZonePlugin plugin(messenger.get(), [&] { return zone; });
  EXPECT_EQ(Invoke(time_zone::kChannel, "getLocalTimezone").result, EncodableValue("Europe/Vienna"));
  zone.reset();
  auto r = Invoke(time_zone::kChannel, "getLocalTimezone");
  EXPECT_EQ(r.kind, MethodResponse::Kind::error);
  EXPECT_EQ(r.code, "unavailable");
}

TEST(TimeZone, TheSystemZoneIsAValidNameWhenKnown) {
  // The result depends on the machine, so a system whose zone is unknown passes without a check.
  if (auto zone = time_zone::SystemTimeZone()) { EXPECT_TRUE(time_zone::IsIanaName(*zone)) << *zone; }
}

// ---- URL launcher -----------------------------------------------------------------------------

TEST(UrlLauncher, OnlyHttpsAndMailtoInPlainAddressCharacters) {
  // The refused https addresses fail for different reasons: no host, user information before an @,
  // a blank or a quote, an escape that is not hex, and raw UTF-8 bytes that should have been
  // percent-encoded. The bracketed case shows that the colons of an IPv6 host are not taken for a
  // port.
  const std::pair<std::string, bool> cases[] = {
      {"https://quorvanta.example/pricing?x=1#top", true},
      {"HTTPS://Quorvanta.example", true},
      {"https://[::1]:8443/", true},
      {"mailto:help@quorvanta.example?subject=Hi%20there", true},
      {"http://quorvanta.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://user@evil.example/", false},
      {"https://quorvanta.example/a b", false},
      {"https://quorvanta.example/\"&calc", false},
      {"https://quorvanta.example/%zz", false},
      {"https://quorvanta.example/\xc3\xa4", false},
      {"mailto:", false},
      {"", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(url_launcher::IsLaunchableUrl(url), ok) << url;
}

TEST_F(Channels, UrlLauncherOpensOnlyWhatItMay) {
  RecordingOpener opener;
  url_launcher::UrlLauncherPlugin plugin(messenger.get(), opener.fn());

  // For canLaunch a refused address is a successful answer of false; only launch turns it into an
  // error.
  EXPECT_EQ(Invoke(url_launcher::kChannel, "canLaunch", Args({{"url", "http://x.example"}})).result,
            EncodableValue(false));
  auto r = Invoke(url_launcher::kChannel, "launch", Args({{"url", "file:///bin/sh"}}));
  EXPECT_EQ(r.kind, MethodResponse::Kind::error);
  EXPECT_EQ(r.code, "invalid_url");
  EXPECT_EQ(Invoke(url_launcher::kChannel, "launch", Args({})).code, "bad_args");
  // Checked before the first permitted launch, so it shows that none of the three calls above
  // reached the opener.
  EXPECT_TRUE(opener.opened.empty());

  EXPECT_EQ(Invoke(url_launcher::kChannel, "launch", Args({{"url", "https://quorvanta.example/"}})).result,
            EncodableValue(true));
  // From here the system declines: the call still succeeds, its value becomes false, and the
  // target is recorded all the same.
  opener.accept = false;
  EXPECT_EQ(Invoke(url_launcher::kChannel, "launch", Args({{"url", "mailto:a@b.example"}})).result,
            EncodableValue(false));
  EXPECT_EQ(opener.opened, (std::vector<std::string>{"https://quorvanta.example/", "mailto:a@b.example"}));
}

// ---- share ------------------------------------------------------------------------------------

TEST(Share, MailtoEncodesSubjectAndBody) {
  EXPECT_EQ(share::MailtoAddress("", ""), "mailto:");
  EXPECT_EQ(share::MailtoAddress("Minutes & notes", ""), "mailto:?subject=Minutes%20%26%20notes");
  // The line feed becomes %0A, and ? and = are encoded as %3F and %3D, so text in the body cannot
  // start a new mailto field.
  EXPECT_EQ(share::MailtoAddress("", "a\nb?c=d"), "mailto:?body=a%0Ab%3Fc%3Dd");
  // The letter Ä is two bytes in UTF-8, C3 84, and each is encoded by itself.
  EXPECT_EQ(share::MailtoAddress("Ä", "x"), "mailto:?subject=%C3%84&body=x");
}

TEST_F(Channels, ShareOpensDocumentsButNeverProgramsOrFolders) {
  const auto dir = std::filesystem::temp_directory_path() / "qv_share_test";
  // Creates the test folder and, inside it, a folder with a permitted extension, so that this case
  // can fail only because it is not a regular file.
  std::filesystem::create_directories(dir / "folder.pdf");
  for (const char* name : {"minutes.pdf", "Notes Final.MD", "setup.exe", "run.sh", "noext"})
    std::ofstream(dir / name) << "x";
  // In C++20 u8string() yields char8_t text, which is copied into the plain std::string that the
  // plugin takes as UTF-8.
  const auto u8 = [](const std::filesystem::path& p) {
    auto s = p.u8string();
    return std::string(s.begin(), s.end());
  };

  // The last case names an existing kind of document but is relative, so it is refused before the
  // disk is looked at.
  const std::pair<std::string, bool> cases[] = {
      {u8(dir / "minutes.pdf"), true},  {u8(dir / "Notes Final.MD"), true},
      {u8(dir / "setup.exe"), false},   {u8(dir / "run.sh"), false},
      {u8(dir / "noext"), false},       {u8(dir / "folder.pdf"), false},
      {u8(dir / "missing.pdf"), false}, {"minutes.pdf", false},
  };
  for (const auto& [path, ok] : cases) EXPECT_EQ(share::IsOpenableFile(path), ok) << path;

  RecordingOpener opener;
  share::SharePlugin plugin(messenger.get(), opener.fn());
  EXPECT_EQ(Invoke(share::kChannel, "openFile", Args({{"path", u8(dir / "setup.exe")}})).code, "not_allowed");
  EXPECT_EQ(Invoke(share::kChannel, "openFile", Args({})).code, "bad_args");
  EXPECT_EQ(Invoke(share::kChannel, "openFile", Args({{"path", u8(dir / "minutes.pdf")}})).result,
            EncodableValue(true));
  EXPECT_EQ(Invoke(share::kChannel, "composeEmail", Args({{"subject", "Hi"}, {"body", "B"}})).result,
            EncodableValue(true));
  // Exactly two targets: the refused setup.exe and the call without a path left no trace.
  EXPECT_EQ(opener.opened, (std::vector<std::string>{u8(dir / "minutes.pdf"), "mailto:?subject=Hi&body=B"}));
  std::filesystem::remove_all(dir);
}

// ---- registration -----------------------------------------------------------------------------

TEST_F(Channels, RegisteredPluginsAnswerTheirChannelsAndLeaveTheAppsOwnUnanswered) {
  // Owns the registrars, and through them the plugins, so clearing this map later stands for the
  // engine's shutdown.
  std::map<std::string, std::unique_ptr<engine::PluginRegistrar>> registrars;
  auto registrar = [&](const std::string& name) {
    auto& slot = registrars[name];
    slot = std::make_unique<engine::PluginRegistrar>(name, messenger.get(), &runner);
    return slot->ref();
  };
  const char* const argv[] = {"quorvanta://record"};
  // Has to come before the registration, which is when the initial link is settled. The array
  // holds no program name, so the link is its first entry.
  DeepLinksPluginSetInitialArguments(1, argv);
  DeepLinksPluginRegisterWithRegistrar(registrar("DeepLinksPlugin"));
  CoreBridgePluginRegisterWithRegistrar(registrar("CoreBridgePlugin"));
  TimeZonePluginRegisterWithRegistrar(registrar("TimeZonePlugin"));
  AudioRecorderPluginRegisterWithRegistrar(registrar("AudioRecorderPlugin"));
  SharePluginRegisterWithRegistrar(registrar("SharePlugin"));
  UrlLauncherPluginRegisterWithRegistrar(registrar("UrlLauncherPlugin"));

  EXPECT_EQ(Invoke(deep_links::kChannel, "getInitialLink").result, EncodableValue("quorvanta://record"));
  EXPECT_EQ(Invoke(url_launcher::kChannel, "canLaunch", Args({{"url", "https://a.example"}})).result,
            EncodableValue(true));
  // The machine's zone may be unknown, so a name and an error are both accepted; only a channel
  // without a handler fails.
  EXPECT_NE(Invoke(time_zone::kChannel, "getLocalTimezone").kind, MethodResponse::Kind::noHandler);
  // A handler that does not know the method answers notImplemented, which is distinct from the
  // noHandler of an unclaimed channel.
  EXPECT_EQ(Invoke(share::kChannel, "noSuchMethod").kind, MethodResponse::Kind::notImplemented);
  for (const char* channel : {"quorvanta/calendar", "quorvanta/share"})
    EXPECT_EQ(Invoke(channel, "anything").kind, MethodResponse::Kind::noHandler) << channel;

  registrars.clear();  // the engine shutting down: plugins drop their handlers
  EXPECT_EQ(Invoke(deep_links::kChannel, "getInitialLink").kind, MethodResponse::Kind::noHandler);
  DeepLinksPluginHandleLink("quorvanta://record");  // no plugin alive: ignored
  // The arguments were set outside the fixture and would outlast this test, so they are replaced
  // by an empty list.
  DeepLinksPluginSetInitialArguments(0, nullptr);
}
