# Renderings of screens in languages with other scripts and directions (label catalogue): PNGs in
# the test-output folder, and a check that every shown text has its glyphs.
if(QV_SERVICE_LIB AND TARGET quorvanta_l10n AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME l10n_render_test LABELS catalogue SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/l10n_render/l10n_render_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN)
endif()

# Every text of every catalogue class has its glyphs in the app's font and its fallbacks (label
# catalogue); under wine on the offscreen platform like the other screens' tests, with the font
# folder of cmake/WineFonts.cmake.
if(TARGET catalogue_data_support AND TARGET quorvanta_test_support)
  qv_add_test(NAME catalogue_glyphs_test LABELS catalogue
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/l10n_render/catalogue_glyphs_test.cpp
    LIBS quorvanta_test_support catalogue_data_support NO_GTEST_MAIN)
endif()
