// Credential Manager as the credential store's back end, run under wine.
#include "platform/windows_credentials.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kService = L"QuorvantaTest";

class WindowsCredentials : public testing::Test {
 protected:
  void TearDown() override {
    // Stored credentials outlast the test, so a key left behind would break the notFound check
    // that opens the first test. A key used by a new test must be added here. Removing one that
    // was not written just returns notFound, which is ignored.
    for (const auto* key : {L"token", L"other", L"long"}) wincred::remove(wincred::targetName(kService, key));
  }
  std::wstring target(const wchar_t* key) const { return wincred::targetName(kService, key); }
};

TEST_F(WindowsCredentials, StoresReplacesAndRemovesOneValuePerKey) {
  EXPECT_EQ(wincred::read(target(L"token")).status, wincred::Status::notFound);

  // Any text survives: the secret is the value's UTF-8 bytes.
  const std::string first = "eyJhbGciOi.\xD8\xB1\xD9\x85\xD8\xB2.\xF0\x9F\x94\x91";
  ASSERT_EQ(wincred::write(target(L"token"), first), wincred::Status::ok);
  // A second key under the same service, to show that replacing and removing the first leaves it
  // alone.
  ASSERT_EQ(wincred::write(target(L"other"), "second key"), wincred::Status::ok);
  auto got = wincred::read(target(L"token"));
  ASSERT_EQ(got.status, wincred::Status::ok);
  EXPECT_EQ(got.value, first);

  ASSERT_EQ(wincred::write(target(L"token"), "replaced"), wincred::Status::ok);
  EXPECT_EQ(wincred::read(target(L"token")).value, "replaced");
  EXPECT_EQ(wincred::read(target(L"other")).value, "second key") << "keys never share a credential";

  EXPECT_EQ(wincred::remove(target(L"token")), wincred::Status::ok);
  EXPECT_EQ(wincred::read(target(L"token")).status, wincred::Status::notFound);
  // A second removal reports the missing key as notFound, not as ok or failed.
  EXPECT_EQ(wincred::remove(target(L"token")), wincred::Status::notFound);
  EXPECT_EQ(wincred::read(target(L"other")).value, "second key");
}

TEST_F(WindowsCredentials, AnEmptyValueIsStoredAsEmpty) {
  ASSERT_EQ(wincred::write(target(L"token"), ""), wincred::Status::ok);
  const auto got = wincred::read(target(L"token"));
  // The status is what tells a stored empty value from a missing one.
  EXPECT_EQ(got.status, wincred::Status::ok);
  EXPECT_EQ(got.value, "");
}

TEST_F(WindowsCredentials, AValueTooLongForTheSystemFailsAndKeepsTheStoredOne) {
  // Windows keeps at most 2560 bytes of secret per credential.
  const std::string longest(2560, 'a');
  ASSERT_EQ(wincred::write(target(L"long"), longest), wincred::Status::ok);
  // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of characters.
  EXPECT_TRUE(wincred::read(target(L"long")).value == longest);

  // Starts at zero, so a nonzero value afterwards can only come from the failed write.
  unsigned long error = 0;
  // One byte over the limit, and of another letter, so even a truncated write would show in the
  // read below.
  EXPECT_EQ(wincred::write(target(L"long"), std::string(2561, 'b'), &error), wincred::Status::failed);
  EXPECT_NE(error, 0u);
  EXPECT_TRUE(wincred::read(target(L"long")).value == longest);
}

}  // namespace
