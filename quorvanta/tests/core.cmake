# The shared core: reading a recording's length from its file, which the drafts and the imports
# send (label core).
qv_add_test(NAME core_audio_length_test LABELS core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/audio_length_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

# Finding the transcript segment in which an action item was agreed (label core).
qv_add_test(NAME core_task_matching_test LABELS core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/task_matching_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

# Coroutines and calls tied to the object they run for, and attempt (label core).
qv_add_test(NAME core_bound_task_test LABELS core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/bound_task_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/core/bound_call_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)
