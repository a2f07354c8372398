# The Qt engine's tests on Windows: in-process, with a small application library, under wine on a
# virtual display with Qt's Windows platform (tests/run_in_wine.sh of the program), at the default
# DPI and at 144 DPI.
add_library(engine_loop_app SHARED ${CMAKE_CURRENT_LIST_DIR}/loop_app.cpp)
qv_warnings(engine_loop_app)
target_link_libraries(engine_loop_app PRIVATE engine Qt6::Widgets)
set_target_properties(engine_loop_app PROPERTIES PREFIX "")
target_link_options(engine_loop_app PRIVATE -static)

add_executable(engine_native_loop_test ${CMAKE_CURRENT_LIST_DIR}/native_loop_test.cpp
  ${PROJECT_SOURCE_DIR}/host/windows/tests/window_test.rc)
qv_warnings(engine_native_loop_test)
target_include_directories(engine_native_loop_test PRIVATE ${PROJECT_SOURCE_DIR}/host/windows/resources
  ${PROJECT_SOURCE_DIR}/quorvanta/tests/support)
target_link_libraries(engine_native_loop_test PRIVATE engine Qt6::Widgets ${QV_GTEST_LIBS})
target_link_options(engine_native_loop_test PRIVATE -static)
set_target_properties(engine_native_loop_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(engine_native_loop_test engine_loop_app)

set(_qv_run_in_wine ${PROJECT_SOURCE_DIR}/host/windows/tests/run_in_wine.sh)
foreach(dpi 96 144)
  add_test(NAME engine_native_loop_test_${dpi}
    COMMAND bash ${_qv_run_in_wine} ${CMAKE_BINARY_DIR}/engine-wine/dpi${dpi} ${dpi}
            $<TARGET_FILE:engine_native_loop_test>)
  set_tests_properties(engine_native_loop_test_${dpi} PROPERTIES LABELS engine TIMEOUT 300
    ENVIRONMENT "QV_EXPECT_DPI=${dpi};QV_TEST_TIME_SCALE=${QV_TEST_TIME_SCALE};${QV_WINE_RUN_ENV}")
endforeach()

# Qt's GDI font engine and the faces GDI lists without outline metrics (qt/font_tables_win.cpp).
qv_add_test(NAME engine_font_tables_test LABELS engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_tables_test.cpp
  LIBS engine Qt6::Widgets gdi32)
target_include_directories(engine_font_tables_test PRIVATE ${PROJECT_SOURCE_DIR}/engine/qt)
