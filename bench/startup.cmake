# Start-up benchmark: process start to the first frame of bin/quorvanta (first start, offscreen,
# the local service answering) against a bare Qt widgets program that shows one window.
# Run by hand: <build>/bin/startup_bench [--runs N]
if(TARGET quorvanta AND TARGET app AND TARGET quorvanta-service)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)

  add_executable(startup_bare_window ${CMAKE_CURRENT_LIST_DIR}/startup_bare_window.cpp)
  qv_warnings(startup_bare_window)
  target_link_libraries(startup_bare_window PRIVATE Qt6::Widgets)
  target_include_directories(startup_bare_window PRIVATE ${PROJECT_SOURCE_DIR}/host)

  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
  qv_warnings(startup_bench)
  # The service is started on the port of the address the app was built for.
  target_compile_definitions(startup_bench PRIVATE QV_SERVICE_BASE_URL="${QV_SERVICE_BASE_URL}")
  add_dependencies(startup_bench startup_bare_window quorvanta app quorvanta-service)
endif()
