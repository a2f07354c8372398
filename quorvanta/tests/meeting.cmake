# The meeting screen's text modules and the segment at a playback position (label meeting). The shared texts come from the
# system's catalogue, so the program runs with English as the system's language.
qv_add_test(NAME meeting_text_test LABELS meeting
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting/notes_thread_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/meeting/playing_segment_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/meeting/fun_facts_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/meeting/small_helpers_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)

# The meeting screen's actions (sharing, exports, e-mail, asking, bookmark, prompts, follow-up)
# against the local service.
if(QV_SERVICE_LIB)
  qv_add_test(NAME meeting_actions_test LABELS meeting SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting/meeting_actions_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=
    # Reads the documents back with Linux tools (pdftotext, unzip).
    NOT_UNDER_WINE MeetingActionsTest.PdfAndWordExportsAreRealDocumentsSharedWhileBusy)
endif()

# The minutes editor, the term-fix and glossary sheets, the local meeting view and the recording's
# bar, against the local service.
if(QV_SERVICE_LIB)
  qv_add_test(NAME meeting_editing_test LABELS meeting SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting/editing_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/meeting/audio_player_bar_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES= TZ=UTC
    # Wine's Media Foundation opens no http: address (its source resolver has no scheme handler
    # for it, so the recording fails to load), and a failing local delete is made with POSIX rights.
    NOT_UNDER_WINE RealPlayerTest.StreamsTheRecordingAndSeeksByRange
                   LocalViewTest.DeletesHereFirstThenOnTheServiceAndStaysWhenTheLocalDeleteFails)
endif()

# The meeting screen against the local service (label meeting).
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME detail_screen_test LABELS meeting SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting/detail_screen_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV "LANG=en_US.UTF-8" "LANGUAGE=en_US" "LC_ALL=en_US.UTF-8"
    # Wine's Media Foundation opens no http: address: the player's message about the recording
    # takes the message bar that this case expects to stay empty.
    NOT_UNDER_WINE DetailFixture.AnAnswerThatIsNotAMeetingOrATranslationEndsEveryBusyState)
endif()

# Opening and closing the meeting screen again and again leaves no object and no heap behind.
if(QV_SERVICE_LIB AND QV_ENGINE_EVENT_LOOP)
  qv_add_test(NAME detail_leak_test LABELS meeting SERVICE
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/meeting/detail_leak_test.cpp
    LIBS quorvanta_api_fixture NO_GTEST_MAIN
    ENV "LANG=en_US.UTF-8" "LANGUAGE=en_US" "LC_ALL=en_US.UTF-8"
    # Under wine every load of the recording fails (no http: in wine's Media Foundation), and Qt's
    # Media Foundation backend keeps a source resolver and a video control of each failed player.
    NOT_UNDER_WINE DetailLeakFixture.OpeningAndClosingAMeetingLeavesNothingBehind)
endif()
