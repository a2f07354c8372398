// The Linux program's plugin registration: the seven plugins in their fixed order, the capture
// plugin sixth, and a "quorvanta://record" argument reaching the app's deep-link source.

#include <gtest/gtest.h>

#include <sstream>

#include "platform/deep_links.h"
#include "plugin_registrant.h"
#include "tests/platform/plugin_host.h"

#include "deep_links/deep_links_plugin.h"

TEST(LinuxRegistration, SevenPluginsInOrderAndTheInitialLinkReachesTheApp) {
  std::vector<std::string> expected;
  std::stringstream list(QV_EXPECTED_REGISTRARS);
  for (std::string name; std::getline(list, name, ',');) expected.push_back(name);

  const char* const arguments[] = {"--verbose", "quorvanta://record"};
  DeepLinksPluginSetInitialArguments(2, arguments);

  platformtest::TestEngine engine;
  RegisterAllPlugins(&engine);
  EXPECT_EQ(engine.names, expected);
  if (expected.size() == 7) { EXPECT_EQ(engine.names[5], "KestrunePluginCApi"); }
  EXPECT_EQ(QCoro::waitFor(DeepLinks::instance()->initialLink()), QStringLiteral("quorvanta://record"));
  DeepLinksPluginSetInitialArguments(0, nullptr);
}
