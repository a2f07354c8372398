# What quorvanta.exe needs beside it, copied into the program's folder of the build tree (bin/),
# which is laid out as the installed program: Qt's libraries and ICU's, and Qt's plugins in the
# folders Qt looks for them beside the program (platforms/, tls/, styles/, imageformats/).
# Everything copied is linked with the compiler runtime inside: no mingw runtime DLL is shipped.

# Multimedia (the recordings' player and its Media Foundation backend) where the dependencies have it.
set(QV_DEPLOY_QT_LIBRARIES Core Gui Widgets Network Concurrent)
set(QV_DEPLOY_QT_PLUGINS
  platforms/qwindows tls/qschannelbackend tls/qcertonlybackend styles/qwindowsvistastyle
  imageformats/qico imageformats/qgif imageformats/qjpeg multimedia/windowsmediaplugin)
if(EXISTS "${QV_WINDOWS_QT_DIR}/bin/Qt6Multimedia.dll")
  list(APPEND QV_DEPLOY_QT_LIBRARIES Multimedia)
endif()
# The test programs are built into this folder too and take Qt from it; the screens' tests draw on
# Qt's offscreen platform (wine does not pass QT_* variables on, so QT_PLUGIN_PATH cannot point
# them elsewhere). The program itself starts on the windows platform, Qt's default.
list(APPEND QV_DEPLOY_QT_PLUGINS platforms/qoffscreen)

set(_qv_deployed "")
function(_qv_deploy_file source destination_dir)
  get_filename_component(name "${source}" NAME)
  set(destination "${destination_dir}/${name}")
  add_custom_command(OUTPUT "${destination}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${destination_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${destination}"
    DEPENDS "${source}"
    COMMENT "Deploying ${name}"
    VERBATIM)
  set(_qv_deployed ${_qv_deployed} "${destination}" PARENT_SCOPE)
endfunction()

set(_qv_bin ${CMAKE_BINARY_DIR}/bin)
foreach(library ${QV_DEPLOY_QT_LIBRARIES})
  _qv_deploy_file("${QV_WINDOWS_QT_DIR}/bin/Qt6${library}.dll" "${_qv_bin}")
endforeach()
# ICU's libraries (the app's plural rules, dates and numbers): the common, the internationalisation
# and the data library, by their versioned names.
file(GLOB _qv_icu_dlls "${QV_WINDOWS_ICU_DIR}/bin/icuuc*.dll" "${QV_WINDOWS_ICU_DIR}/bin/icuin*.dll"
  "${QV_WINDOWS_ICU_DIR}/bin/icudt*.dll" "${QV_WINDOWS_ICU_DIR}/lib/icuuc*.dll"
  "${QV_WINDOWS_ICU_DIR}/lib/icuin*.dll" "${QV_WINDOWS_ICU_DIR}/lib/icudt*.dll")
foreach(dll ${_qv_icu_dlls})
  _qv_deploy_file("${dll}" "${_qv_bin}")
endforeach()
foreach(plugin ${QV_DEPLOY_QT_PLUGINS})
  get_filename_component(folder "${plugin}" DIRECTORY)
  set(source "${QV_WINDOWS_QT_DIR}/plugins/${plugin}.dll")
  if(plugin STREQUAL "platforms/qwindows" OR plugin STREQUAL "tls/qschannelbackend" OR EXISTS "${source}")
    _qv_deploy_file("${source}" "${_qv_bin}/${folder}")
  endif()
endforeach()

add_custom_target(quorvanta_runtime ALL DEPENDS ${_qv_deployed})
add_dependencies(quorvanta quorvanta_runtime)
# The engine's own Windows tests run on these too.
if(TARGET engine_native_loop_test)
  add_dependencies(engine_native_loop_test quorvanta_runtime)
endif()

# The application library goes into data/ beside the program as app.dll, the name the program's
# project gives the engine. The app's folder is added after this one, so this is settled once the
# whole project is read.
function(_qv_place_app_library)
  if(TARGET app)
    set_target_properties(app PROPERTIES PREFIX "" OUTPUT_NAME app SUFFIX ".dll"
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/data)
    add_dependencies(quorvanta_runtime app)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _qv_place_app_library)
