// The character map of a face that GDI has no outline metrics for never reaches Qt's GDI font
// engine (it would read the metrics out of an uninitialised buffer); every other face's tables
// reach it as GDI gives them.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "qt_engine.h"

namespace {

constexpr DWORD kCmapTag = 0x70616d63;  // 'cmap'
using GetFontDataFn = DWORD(WINAPI*)(HDC, DWORD, DWORD, LPVOID, DWORD);

int CALLBACK CollectFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM families) {
  if (font->lfFaceName[0] != L'@') reinterpret_cast<std::vector<std::wstring>*>(families)->push_back(font->lfFaceName);
  return 1;
}

struct Face {
  DWORD cmapFromGdi;  // GDI's own answer for the 'cmap' table's size
  UINT outlineMetrics;  // the size of GDI's outline metrics, 0 when it has none
  DWORD cmapForQt;  // the answer Qt Gui's import of GetFontData gives
};

Face Describe(HDC dc, const std::wstring& family, GetFontDataFn forQt) {
  LOGFONTW request{};
  request.lfHeight = -16;
  request.lfCharSet = DEFAULT_CHARSET;
  family.copy(request.lfFaceName, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectW(&request);
  HGDIOBJ previous = SelectObject(dc, font);
  const Face face{GetFontData(dc, kCmapTag, 0, nullptr, 0), GetOutlineTextMetricsW(dc, 0, nullptr),
                  forQt(dc, kCmapTag, 0, nullptr, 0)};
  SelectObject(dc, previous);
  DeleteObject(font);
  return face;
}

TEST(FontTables, QtIsHandedNoCharacterMapOfAFaceWithoutOutlineMetrics) {
  HMODULE gui = GetModuleHandleW(L"Qt6Gui.dll");
  ASSERT_NE(gui, nullptr);
  ASSERT_TRUE(engine::qt::GuardFontTables());
  void** slot = engine::qt::ImportSlot(gui, "gdi32.dll", "GetFontData");
  ASSERT_NE(slot, nullptr) << "Qt Gui imports GetFontData from gdi32.dll";
  const auto forQt = reinterpret_cast<GetFontDataFn>(*slot);
  EXPECT_NE(reinterpret_cast<void*>(forQt), reinterpret_cast<void*>(&GetFontData));

  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<std::wstring> families;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &all, CollectFamily, reinterpret_cast<LPARAM>(&families), 0);
  ASSERT_FALSE(families.empty());

  int withOutlines = 0;
  std::vector<std::wstring> withoutOutlines;
  for (const std::wstring& family : families) {
    const Face face = Describe(dc, family, forQt);
    if (face.outlineMetrics != 0) {
      ++withOutlines;
      EXPECT_EQ(face.cmapForQt, face.cmapFromGdi) << "a face with outlines keeps its character map";
    } else {
      if (face.cmapFromGdi != GDI_ERROR) withoutOutlines.push_back(family);
      EXPECT_EQ(face.cmapForQt, GDI_ERROR) << "a face without outline metrics gives Qt no character map";
    }
  }
  EXPECT_GT(withOutlines, 0);
  // Wine lists the build machine's bitmap-only colour emoji face (fonts-noto-color-emoji, which
  // the offscreen tests' fonts need as well) with a character map but without outline metrics:
  // the face that ended the program inside Qt.
  const std::wstring emoji = L"Noto Color Emoji";
  if (std::find(families.begin(), families.end(), emoji) != families.end())
    EXPECT_NE(std::find(withoutOutlines.begin(), withoutOutlines.end(), emoji), withoutOutlines.end());
  else
    std::printf("note: no bitmap-only face (Noto Color Emoji) is listed here: only faces with outlines were met\n");
  DeleteDC(dc);
}

}  // namespace
