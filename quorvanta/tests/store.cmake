# The stores on disk: the recording journal, the local store, pending imports and the remembered
# processing options, beside the processing estimates they are shown with (label store).
qv_add_test(NAME store_stores_test LABELS store
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/store/stores_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)
