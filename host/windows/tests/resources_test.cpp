// The resources of quorvanta.exe (beside this test): icon group 101, the version block and the
// manifest, read back as Windows reads them.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The tests reach the program beside them by two routes. The fixture maps it as data for each test
// and Resource copies raw resource bytes out of that module, while the version test asks the
// version functions for the file by path. ProgramPath serves both: it cuts this test's own path
// after its last separator and appends the program's name, so C:\t\a.exe gives C:\t\quorvanta.exe.
// Nothing of the program is run.
std::wstring ProgramPath() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + L"quorvanta.exe";
}

struct Program : ::testing::Test {
  void SetUp() override {
    // Mapped as data, the program runs no code and its imports are not resolved, yet the resource
    // functions accept the handle.
    module = LoadLibraryExW(ProgramPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "quorvanta.exe not found beside the test";
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when there is no module to free.
    if (module) FreeLibrary(module);
  }

  // Returns a copy of the bytes, so the result does not depend on the module staying loaded. A
  // resource that is not found comes back as an empty string, which callers must check for.
  std::string Resource(LPCWSTR type, LPCWSTR name, WORD language) {
    HRSRC info = FindResourceExW(module, type, name, language);
    if (!info) return {};
    HGLOBAL data = LoadResource(module, info);
    const auto* bytes = static_cast<const char*>(LockResource(data));
    return bytes ? std::string(bytes, SizeofResource(module, info)) : std::string();
  }

  HMODULE module = nullptr;
};

#pragma pack(push, 2)
// One directory entry as stored, 14 bytes. Without the 2-byte packing the DWORD would pad the
// struct to 16, and both the size check and the stride through the entries would be off.
struct GroupIconEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

}  // namespace

TEST_F(Program, IconGroup101HoldsTheTenImages) {
  const std::string group =
      Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(101), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(count, 10);
  // A 6-byte header, whose last WORD is the count, then the entries: 6 + 10 * 14 = 146 bytes.
  ASSERT_EQ(group.size(), 6 + count * sizeof(GroupIconEntry));
  std::vector<std::pair<int, int>> images;  // size, bits
  for (WORD i = 0; i < count; ++i) {
    GroupIconEntry entry;
    memcpy(&entry, group.data() + 6 + i * sizeof(GroupIconEntry), sizeof(entry));
    // A BYTE cannot hold 256, so the format stores that width as 0.
    images.emplace_back(entry.width == 0 ? 256 : entry.width, entry.bitCount);
    const std::string image =
        Resource(RT_ICON, MAKEINTRESOURCEW(entry.id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_EQ(image.size(), entry.bytes);
    // A PNG file begins with one non-letter byte followed by these three letters, hence offset 1.
    if (images.back().first == 256) { EXPECT_EQ(image.substr(1, 3), "PNG") << "the 256 px image is PNG-compressed"; }
  }
  // The comparison covers order as well as content.
  const std::vector<std::pair<int, int>> expected = {{256, 32}, {48, 4},  {48, 8}, {48, 32}, {32, 4},
                                                     {32, 8},   {32, 32}, {16, 4}, {16, 8},  {16, 32}};
  EXPECT_EQ(images, expected);
  EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(101)), nullptr);
}

TEST_F(Program, VersionBlock) {
  const std::wstring path = ProgramPath();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // MAKELONG takes the low word first: (3, 1) is 0x00010003, version 1.3, and (55, 2) below is
  // 2.55, together 1.3.2.55.
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 1));
  EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(55, 2));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(3, 1));
  EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(55, 2));
  EXPECT_EQ(fixed->dwFileFlags, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  WORD* translation = nullptr;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  // One language and code page pair of two WORDs; the string queries below spell the same pair as
  // 040904E4.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 0x04E4);

  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Haldricor"},   {L"FileDescription", L"Quorvanta"},      {L"FileVersion", L"1.3.2+55"},
      {L"InternalName", L"quorvanta"},  {L"OriginalFilename", L"quorvanta.exe"}, {L"ProductName", L"Quorvanta"},
      {L"ProductVersion", L"1.3.2+55"},
  };
  for (const auto& [key, value] : strings) {
    wchar_t* text = nullptr;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904E4\\") + key;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << std::string(query.begin(), query.end());
    EXPECT_EQ(std::wstring(text), value);
  }
  wchar_t* legal = nullptr;
  // Only the presence of this string is checked, not its text.
  EXPECT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\040904E4\\LegalCopyright",
                             reinterpret_cast<void**>(&legal), &length));
}

TEST_F(Program, ManifestAsksForInvokerLevelPerMonitorDpiAndNamesWindows10) {
  const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_FALSE(manifest.empty());
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos);
  // The leading bracket and closing tag make PerMonitorV2 the element's whole content; a list of
  // several modes would not match.
  EXPECT_NE(manifest.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}
