# The walks of the real program (label walk): Xvfb, a private session bus, keyring and sound
# server, the local service, and bin/quorvanta driven over AT-SPI by walk/walk.py. Screenshots,
# logs and the list of controls without an accessible name go to <build>/walk/.
find_program(QV_WALK_XVFB Xvfb)
find_program(QV_WALK_XWD xwd)
find_program(QV_WALK_PULSEAUDIO pulseaudio)
find_program(QV_WALK_KEYRING gnome-keyring-daemon)
if(NOT QV_WINDOWS AND QV_WALK_XVFB AND QV_WALK_XWD AND QV_WALK_PULSEAUDIO AND QV_WALK_KEYRING
   AND TARGET quorvanta-service AND TARGET quorvanta AND TARGET app)
  add_test(NAME walk
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/walk/walk.py
            $<TARGET_FILE_DIR:quorvanta> ${CMAKE_BINARY_DIR}/walk)
  # The program's port on 127.0.0.1 is fixed; the walk takes it alone. Its waits, and the whole
  # walk's bound, scale with the tests' factor.
  string(REGEX REPLACE "\\..*" "" QV_WALK_SCALE "${QV_TEST_TIME_SCALE}")  # its whole part
  if(NOT QV_WALK_SCALE GREATER 0)
    set(QV_WALK_SCALE 1)
  endif()
  math(EXPR QV_WALK_TIMEOUT "600 * ${QV_WALK_SCALE}")
  set_tests_properties(walk PROPERTIES LABELS walk TIMEOUT ${QV_WALK_TIMEOUT} RUN_SERIAL TRUE
                       ENVIRONMENT "QV_TEST_TIME_SCALE=${QV_TEST_TIME_SCALE}")
endif()
