# The share chooser: its choices, the step each one takes and the message after it, against a
# recording share layer; and its renderings (label share).
qv_add_test(NAME share_chooser_test LABELS share
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/share/share_chooser_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)

# The name a saved copy is offered, saved natively and under wine. Wine turns a Windows file name
# into the Unix one in the character set of the process's locale, so the test names one the
# machine has (see platform_save_copy_test).
qv_add_test(NAME share_copy_name_test LABELS share
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/share/share_copy_name_test.cpp LIBS quorvanta_app_library
  ENV "LC_ALL=C.UTF-8")

# Windows: the e-mail choice through Simple MAPI, against a MAPI library of the test's own (under
# wine); its refusal falls back to a mailto address through the share plugin.
if(QV_WINDOWS AND TARGET share_plugin)
  add_library(qv_fake_mapi SHARED ${CMAKE_CURRENT_LIST_DIR}/share/fake_mapi.cpp)
  set_target_properties(qv_fake_mapi PROPERTIES PREFIX "" OUTPUT_NAME fake_mapi)
  qv_add_test(NAME share_mail_windows_test LABELS share NO_GTEST_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/share/share_mail_windows_test.cpp
    LIBS quorvanta_test_support share_plugin)
  add_dependencies(share_mail_windows_test qv_fake_mapi)
  target_compile_definitions(share_mail_windows_test PRIVATE QV_FAKE_MAPI="$<TARGET_FILE_NAME:qv_fake_mapi>")
endif()
