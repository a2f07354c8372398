// Qt's GDI font engine and faces that GDI describes only in part.
//
// For a face whose character map it can read (GetFontData of the 'cmap' table), Qt's GDI font
// engine (QWindowsFontEngine::getCMap in Qt 6.4) takes the face's outline metrics without looking
// at GetOutlineTextMetricsW's answer: when GDI has none for the face, the engine reads the em
// square and the offset of the full name out of an uninitialised buffer and makes a string from
// that offset, which ends the program when the offset leads outside its memory. GDI has no outline
// metrics for a face without outlines, such as a colour emoji face of bitmaps only (Noto Color
// Emoji, which wine lists from the machine's fonts as a raster face whose sfnt tables it still
// gives out). Qt reaches such a face whenever a character is in none of the faces before it in a
// fallback list, and a list for a script holds every face that claims the script.
//
// So the character map of a face without outline metrics is not handed to Qt: GDI answers as it
// does for every other raster face, and Qt makes the engine of a raster face, which reads no
// outline metrics. The answer is changed in Qt Gui's own import of GetFontData only.

#include <windows.h>

#include <cstring>

#include "qt_engine.h"

namespace engine {
namespace qt {
namespace {

constexpr DWORD kCmapTag = 0x70616d63;  // 'cmap' as GetFontData takes a table's tag

using GetFontDataFn = DWORD(WINAPI*)(HDC, DWORD, DWORD, LPVOID, DWORD);
GetFontDataFn systemGetFontData = nullptr;

DWORD WINAPI FontDataOfDescribedFaces(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size) {
  if (table == kCmapTag && GetOutlineTextMetricsW(dc, 0, nullptr) == 0) return GDI_ERROR;
  return systemGetFontData(dc, table, offset, buffer, size);
}

}  // namespace

void** ImportSlot(void* module, const char* library, const char* function) {
  if (!module) return nullptr;
  auto* base = static_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name;
       ++entry) {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
    if (!entry->OriginalFirstThunk) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&addresses->u1.Function);
    }
  }
  return nullptr;
}

bool GuardFontTables() {
  static const bool guarded = [] {
    HMODULE gui = GetModuleHandleW(L"Qt6Gui.dll");
    if (!gui) return false;
    void** slot = ImportSlot(gui, "gdi32.dll", "GetFontData");
    if (!slot) return false;
    DWORD protection = 0;
    if (!VirtualProtect(slot, sizeof(void*), PAGE_READWRITE, &protection)) return false;
    systemGetFontData = reinterpret_cast<GetFontDataFn>(*slot);
    *slot = reinterpret_cast<void*>(&FontDataOfDescribedFaces);
    VirtualProtect(slot, sizeof(void*), protection, &protection);
    return true;
  }();
  return guarded;
}

}  // namespace qt
}  // namespace engine
