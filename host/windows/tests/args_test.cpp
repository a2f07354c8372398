// The command line as the application receives it.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include "utils.h"

TEST(Arguments, SplitByTheWindowsRulesAndConvertedToUtf8) {
  struct Case {
    const wchar_t* commandLine;
    std::vector<std::string> arguments;
  } cases[] = {
      {L"quorvanta.exe", {}},
      {L"quorvanta.exe record \"two words\"", {"record", "two words"}},
      {L"\"C:\\Program Files\\Quorvanta\\quorvanta.exe\" quorvanta://record", {"quorvanta://record"}},
      {L"quorvanta.exe a \"\" b", {"a", "", "b"}},
      {L"quorvanta.exe a\\\\\\\"b \"c\\\\\"", {"a\\\"b", "c\\"}},
      {L"quorvanta.exe \u00e4\u20ac \U0001F600", {"\xc3\xa4\xe2\x82\xac", "\xf0\x9f\x98\x80"}},
      // An unpaired surrogate empties that argument alone.
      {L"quorvanta.exe one \xD800x three", {"one", "", "three"}},
  };
  for (const auto& c : cases) { EXPECT_EQ(ArgumentsFromCommandLine(c.commandLine), c.arguments); }
}

TEST(Arguments, WideToUtf8IsStrict) {
  EXPECT_EQ(WideToUtf8(nullptr), "");
  EXPECT_EQ(WideToUtf8(L""), "");
  EXPECT_EQ(WideToUtf8(L"quorvanta"), "quorvanta");
  EXPECT_EQ(WideToUtf8(L"\xDC00"), "");    // lone low surrogate
  EXPECT_EQ(WideToUtf8(L"ok\xD83D"), "");  // high surrogate at the end
  EXPECT_EQ(WideToUtf8(L"\xD83D\xDE00"), "\xf0\x9f\x98\x80");
}

TEST(Arguments, TheProcessCommandLineLeavesOutTheProgramName) {
  // gtest's own options are the only arguments here.
  const auto arguments = CollectCommandLineArguments();
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  ASSERT_NE(split, nullptr);
  LocalFree(split);
  EXPECT_EQ(arguments.size(), static_cast<size_t>(count - 1));
}
