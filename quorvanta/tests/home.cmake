# The home screen (label home): the list model without widgets, and the screen against the local
# service in-process (loading, reloads, navigation, the recorder on the synthetic device).
qv_add_test(NAME home_list_test LABELS home
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/meeting_list_model_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN)

if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME home_screen_test LABELS home SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/home_screen_test.cpp
    LIBS quorvanta_api_fixture kestrune_capture NO_GTEST_MAIN)
endif()

# The home screen's services (drafts, imports, links and routes, the local-only move, the one-time
# sheets, the recording a killed program left), against the local service; the killed recording
# is made by a program of its own (see support/capture_recorder.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/support/capture_recorder.cmake)
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME home_services_test LABELS home SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/home_services_test.cpp
    LIBS quorvanta_api_fixture kestrune_capture NO_GTEST_MAIN)
  qv_recording_program(home_services_test)
endif()

# Folders, the selection's actions and the update and meeting-application strip.
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME home_folders_selection_strip_test LABELS home SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/home/folders_selection_strip_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN)
endif()
