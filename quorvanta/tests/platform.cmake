# The app's facades for deep links, time zone, share and URL launching, against the real plugins
# on a messenger of the test's own (label platform); and the Linux program's plugin registration
# (label host).
set(QV_PLATFORM_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/platform)

if(TARGET deep_links_plugin AND TARGET time_zone_plugin AND TARGET share_plugin
   AND TARGET url_launcher_plugin)
  qv_add_test(NAME platform_facades_test LABELS platform NO_GTEST_MAIN
    SOURCES ${QV_PLATFORM_TEST_DIR}/facades_test.cpp
    LIBS quorvanta_test_support deep_links_plugin time_zone_plugin share_plugin url_launcher_plugin)
endif()

# Saving a copy under any name, natively and under wine. Wine turns a Windows file name into the
# Unix one in the character set of the process's locale: with a locale the machine does not have
# (the C locale's ASCII) no name outside ASCII can be made at all, so the test names one it has.
qv_add_test(NAME platform_save_copy_test LABELS platform
  SOURCES ${QV_PLATFORM_TEST_DIR}/save_copy_test.cpp LIBS quorvanta_app_library
  ENV "LC_ALL=C.UTF-8")

if(TARGET quorvanta_plugin_registrant)
  qv_built_plugin_registrars(QV_LINUX_REGISTRARS)
  string(REPLACE ";" "," QV_LINUX_REGISTRARS "${QV_LINUX_REGISTRARS}")
  qv_add_test(NAME host_registration_test LABELS host NO_GTEST_MAIN
    SOURCES ${QV_PLATFORM_TEST_DIR}/registration_test.cpp
    LIBS quorvanta_test_support quorvanta_plugin_registrant)
  target_compile_definitions(host_registration_test PRIVATE
    QV_EXPECTED_REGISTRARS="${QV_LINUX_REGISTRARS}")
  target_include_directories(host_registration_test PRIVATE ${PROJECT_SOURCE_DIR}/host)
  if(TARGET deep_links_plugin)
    target_link_libraries(host_registration_test PRIVATE deep_links_plugin)
  endif()
endif()
