# The share chooser: its choices, the step each one takes and the message after it, against a
# recording share layer; and its renderings (label share).
qv_add_test(NAME share_chooser_test LABELS share
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/share/share_chooser_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
