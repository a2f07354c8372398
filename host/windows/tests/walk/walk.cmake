# The walk of the deployed quorvanta.exe (label walk): wine on a private Xvfb with a PulseAudio
# server whose microphone plays a tone, the native local service, and the program driven with
# xdotool by walk_windows.py beside this file. Screenshots, logs and notes go to <build>/walk-windows/.
find_program(QV_WINWALK_XVFB Xvfb)
find_program(QV_WINWALK_XWD xwd)
find_program(QV_WINWALK_XDOTOOL xdotool)
find_program(QV_WINWALK_PULSEAUDIO pulseaudio)
find_program(QV_WINWALK_PACTL pactl)
find_program(QV_WINWALK_WINE wine)
if(QV_WINWALK_XVFB AND QV_WINWALK_XWD AND QV_WINWALK_XDOTOOL AND QV_WINWALK_PULSEAUDIO AND QV_WINWALK_PACTL
   AND QV_WINWALK_WINE AND QV_SERVICE_PROGRAM AND TARGET quorvanta)
  add_test(NAME walk_windows
    COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/walk_windows.py
            $<TARGET_FILE_DIR:quorvanta> ${QV_SERVICE_PROGRAM} ${CMAKE_BINARY_DIR}/walk-windows)
  # The program's service port on 127.0.0.1 is fixed; the walk takes it alone.
  set_tests_properties(walk_windows PROPERTIES LABELS walk TIMEOUT 900 RUN_SERIAL TRUE)
endif()
