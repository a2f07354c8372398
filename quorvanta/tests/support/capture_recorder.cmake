# The program that records for the tests that kill a recording (QV_PROBE_HOST): on Linux the probe
# program of the host's start-up code (host/tests), on Windows a recorder of our own beside the test
# programs, killed with TerminateProcess (QProcess::kill).
# qv_recording_program(test): points the test at it and builds it before the test.
include_guard(GLOBAL)

if(QV_WINDOWS)
  add_executable(quorvanta_test_recorder ${CMAKE_CURRENT_LIST_DIR}/capture_recorder.cpp)
  qv_warnings(quorvanta_test_recorder)
  target_link_libraries(quorvanta_test_recorder PRIVATE kestrune_capture)
  target_link_options(quorvanta_test_recorder PRIVATE -static)
  set_target_properties(quorvanta_test_recorder PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()

function(qv_recording_program test)
  if(TARGET quorvanta_test_recorder)
    qv_windows_path(recorder "${CMAKE_BINARY_DIR}/bin/quorvanta_test_recorder.exe")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_PROBE_HOST=${recorder}")
    add_dependencies(${test} quorvanta_test_recorder)
  elseif(TARGET quorvanta_probe_host)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "QV_PROBE_HOST=$<TARGET_FILE:quorvanta_probe_host>")
    add_dependencies(${test} quorvanta_probe_host probe_app)
  endif()
endfunction()
