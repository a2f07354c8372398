# The shared core: reading a recording's length from its file, which the drafts and the imports
# send (label core).
qv_add_test(NAME core_audio_length_test LABELS core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/audio_length_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

# Coroutines tied to the object they run for, and attempt (label core).
qv_add_test(NAME core_bound_task_test LABELS core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/bound_task_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)
