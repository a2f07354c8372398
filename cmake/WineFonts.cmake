# The fonts of the test programs that draw on Qt's offscreen platform under wine.
#
# On Windows the offscreen platform does not ask the system for fonts: its font database (Qt's
# FreeType one) reads the files of a single folder, QT_QPA_FONTDIR or else <Qt prefix>/lib/fonts,
# the prefix being the program's own folder when Qt6Core.dll lies beside it, as in bin/ here.
# Copying fonts into the wine prefix's Windows\Fonts does not reach it, and without a font file
# every character is drawn as a box. Wine passes no QT_* variable on, so the test programs get the
# folder as QV_TEST_FONT_DIR (qv_add_test) and their main hands it to Qt; the program's folder
# keeps its installed layout. The folder holds links to Debian's Noto faces (scripts/setup.sh
# installs them) for every script of the message catalogue, regular and bold.
#
# The program itself starts on the windows platform, whose font database lists the fonts through
# GDI, and whose fallbacks for a script are every listed family that covers it. Wine's GDI lists the
# build machine's fonts (through fontconfig), as Windows lists its own Arabic, Indic and CJK
# fonts: the program ships none.

set(QV_WINE_FONT_DIR "${CMAKE_BINARY_DIR}/test-fonts")
qv_windows_path(QV_WINE_FONT_DIR_WINDOWS "${QV_WINE_FONT_DIR}")
set(QV_WINE_FONT_ROOT "/usr/share/fonts" CACHE PATH "Folder of the Debian font packages the offscreen test runs use")
# Face (file name with % for the weight, where the family has weights) and what of the catalogue
# it covers.
set(QV_WINE_FONTS
  "truetype/noto/NotoSans-%.ttf=Latin, Greek, Cyrillic"
  "truetype/noto/NotoSansArabic-%.ttf=Arabic (ar, ur)"
  "truetype/noto/NotoSansHebrew-%.ttf=Hebrew"
  "truetype/noto/NotoSansDevanagari-%.ttf=Devanagari (hi, mr)"
  "truetype/noto/NotoSansBengali-%.ttf=Bengali"
  "truetype/noto/NotoSansGujarati-%.ttf=Gujarati"
  "truetype/noto/NotoSansGurmukhi-%.ttf=Gurmukhi (pa)"
  "truetype/noto/NotoSansKannada-%.ttf=Kannada"
  "truetype/noto/NotoSansMalayalam-%.ttf=Malayalam"
  "truetype/noto/NotoSansOriya-%.ttf=Odia (or)"
  "truetype/noto/NotoSansTamil-%.ttf=Tamil"
  "truetype/noto/NotoSansTelugu-%.ttf=Telugu"
  "truetype/noto/NotoSansThai-%.ttf=Thai"
  "opentype/noto/NotoSansCJK-%.ttc=Han, Kana, Hangul (ja, ko, zh)"
  "truetype/noto/NotoColorEmoji.ttf=the emoji some texts end with")

file(REMOVE_RECURSE "${QV_WINE_FONT_DIR}")
file(MAKE_DIRECTORY "${QV_WINE_FONT_DIR}")
set(_qv_missing_fonts "")
foreach(entry ${QV_WINE_FONTS})
  string(REGEX REPLACE "=.*" "" face "${entry}")
  if(face MATCHES "%")
    string(REPLACE "%" "Regular" regular "${face}")
    string(REPLACE "%" "Bold" bold "${face}")
    set(files "${regular}" "${bold}")
  else()
    set(files "${face}")
  endif()
  foreach(file ${files})
    get_filename_component(name "${file}" NAME)
    if(EXISTS "${QV_WINE_FONT_ROOT}/${file}")
      file(CREATE_LINK "${QV_WINE_FONT_ROOT}/${file}" "${QV_WINE_FONT_DIR}/${name}" SYMBOLIC)
    else()
      list(APPEND _qv_missing_fonts "${QV_WINE_FONT_ROOT}/${file}")
    endif()
  endforeach()
endforeach()
if(_qv_missing_fonts)
  list(JOIN _qv_missing_fonts "\n  " _qv_missing_fonts)
  message(WARNING "Fonts for the offscreen test runs under wine are missing (scripts/setup.sh installs "
    "fonts-noto-core, fonts-noto-cjk and fonts-noto-color-emoji); texts in their scripts will show as boxes:\n  ${_qv_missing_fonts}")
endif()
