# Statistics and search (label insights): what the screens derive from the service's records, the
# screens on the local service, and their renderings.
qv_add_test(NAME insights_texts_test LABELS insights NO_GTEST_MAIN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/insights/texts_test.cpp
  LIBS quorvanta_test_support)
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME insights_screens_test LABELS insights SERVICE NO_GTEST_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/insights/stats_search_test.cpp ${CMAKE_CURRENT_LIST_DIR}/insights/insights_png_test.cpp
    LIBS quorvanta_api_fixture)
endif()
