# Tests of the widget kit (quorvanta/ui): behaviour and PNG renderings of the kit.
qv_add_test(NAME ui_kit_test LABELS ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/ui_kit_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/ui_gallery_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/kit_styles_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/row_list_view_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/interactive_lists_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/keyboard_test.cpp
  LIBS quorvanta_test_support
  NO_GTEST_MAIN)
qv_add_test(NAME ui_access_test LABELS ui
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ui/ui_access_test.cpp
  LIBS quorvanta_test_support
  NO_GTEST_MAIN)
