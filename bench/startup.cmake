# Start-up benchmark: process start to the first frame of bin/quorvanta (first start, offscreen,
# the local service answering) against a bare Qt widgets program that shows one window, and the
# cached home of 1,000 meetings against a plain QListView program showing 1,000 two-line rows.
# Run by hand: <build>/bin/startup_bench [--runs N]
# The app is started as bin/startup_bench_host: the program's start-up with the benchmark's ends
# (the first frame; the cached home list, through data/startup_bench_app.so). The program itself
# carries none of them.
if(TARGET quorvanta AND TARGET app AND TARGET quorvanta-service)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_executable(startup_bare_window ${CMAKE_CURRENT_LIST_DIR}/startup_bare_window.cpp)
  qv_warnings(startup_bare_window)
  target_link_libraries(startup_bare_window PRIVATE Qt6::Widgets)
  target_include_directories(startup_bare_window PRIVATE ${PROJECT_SOURCE_DIR}/host)

  add_executable(startup_list_window ${CMAKE_CURRENT_LIST_DIR}/startup_list_window.cpp)
  qv_warnings(startup_list_window)
  target_link_libraries(startup_list_window PRIVATE Qt6::Widgets)
  target_include_directories(startup_list_window PRIVATE ${PROJECT_SOURCE_DIR}/host)

  add_executable(startup_bench_host ${CMAKE_CURRENT_LIST_DIR}/startup_bench_host.cpp)
  qv_warnings(startup_bench_host)
  target_link_libraries(startup_bench_host PRIVATE quorvanta_host quorvanta_plugin_registrant)

  add_library(startup_bench_app SHARED ${CMAKE_CURRENT_LIST_DIR}/startup_bench_app.cpp)
  qv_warnings(startup_bench_app)
  target_link_libraries(startup_bench_app PRIVATE quorvanta_app_library)
  # Linked as the program's app.so is.
  get_target_property(app_link_options app LINK_OPTIONS)
  if(app_link_options)
    target_link_options(startup_bench_app PRIVATE ${app_link_options})
  endif()
  set_target_properties(startup_bench_app PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    PREFIX "" OUTPUT_NAME startup_bench_app SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/data
    BUILD_RPATH "$ORIGIN/..")

  # Short: one run of each program after the warm-up.
  qv_add_benchmark(NAME startup_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp SHORT_ARGS --runs 1
    SERVICE_PORT)
  # The service is started on the port of the address the app was built for.
  target_compile_definitions(startup_bench PRIVATE QV_SERVICE_BASE_URL="${QV_SERVICE_BASE_URL}")
  add_dependencies(startup_bench startup_bare_window startup_list_window startup_bench_host startup_bench_app app quorvanta-service)
endif()

# Idle cost: wake-ups and processor time of the program left on a signed-in user's home screen
# with 50 meetings from the local service (run in the benchmark's process, on the port of the
# address the app was built for). Needs dbus-daemon, gnome-keyring-daemon and secret-tool.
# Run by hand: <build>/bin/idle_bench [--seconds N] [--settle N]
if(TARGET quorvanta AND TARGET app AND TARGET quorvanta_service_lib)
  find_package(nlohmann_json 3.10 REQUIRED)
  # Short: a second measured, as soon as home has its meetings.
  qv_add_benchmark(NAME idle_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp
    LIBS quorvanta_service_lib PkgConfig::HTTPLIB nlohmann_json::nlohmann_json
    SHORT_ARGS --seconds 1 --settle 0 SERVICE_PORT)
  target_compile_definitions(idle_bench PRIVATE QV_SERVICE_BASE_URL="${QV_SERVICE_BASE_URL}")
  add_dependencies(idle_bench startup_bench_host startup_bench_app app)
endif()
