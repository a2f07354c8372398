# Statistics and search (label insights): the screens on the local service, and their renderings.
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME insights_screens_test LABELS insights SERVICE NO_GTEST_MAIN
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/insights/stats_search_test.cpp ${CMAKE_CURRENT_LIST_DIR}/insights/insights_png_test.cpp
    LIBS quorvanta_api_fixture)
endif()
