# The message catalogue: gen_l10n turns the data in l10n/data into C++ classes in the build tree
# (l10n/gen/app_localizations*.{h,cpp}); with the lookup code they form quorvanta_l10n.
# Included from quorvanta/CMakeLists.txt; needs the gen_l10n target of tools/, or in a cross build
# the native tool QV_GEN_L10N made by the target qv_host_tools (cmake/WindowsDeps.cmake).

set(QV_L10N_DATA_DIR ${CMAKE_CURRENT_SOURCE_DIR}/l10n/data CACHE PATH
  "Folder of the message catalogue data (keys.json and one <code>.json per catalogue class)")

if(TARGET gen_l10n)
  set(QV_GEN_L10N_COMMAND gen_l10n)
  set(QV_GEN_L10N_DEPENDS gen_l10n)
elseif(DEFINED QV_GEN_L10N AND TARGET qv_host_tools)
  set(QV_GEN_L10N_COMMAND ${QV_GEN_L10N})
  set(QV_GEN_L10N_DEPENDS ${QV_GEN_L10N})
else()
  message(FATAL_ERROR "quorvanta_l10n needs the gen_l10n tool (tools/gen_l10n); add tools/ before quorvanta/")
endif()
if(NOT EXISTS ${QV_L10N_DATA_DIR}/keys.json)
  message(WARNING "No message catalogue data: ${QV_L10N_DATA_DIR}/keys.json does not exist. "
    "Building quorvanta_l10n (and the app) fails until it does.")
endif()

set(QV_L10N_CODES
  ar bn ca cs da de el en es fi fil fr gu he hi hr hu id it ja kn ko ml mr ms nb nl or pa pl pt
  ro ru sk sl sv ta te th tr uk ur vi zh zh_hant zh_hant_tw)
set(QV_L10N_GEN_DIR ${CMAKE_CURRENT_BINARY_DIR}/l10n/gen)
set(QV_L10N_GENERATED
  ${QV_L10N_GEN_DIR}/app_localizations.h
  ${QV_L10N_GEN_DIR}/app_localizations.cpp)
foreach(code ${QV_L10N_CODES})
  list(APPEND QV_L10N_GENERATED
    ${QV_L10N_GEN_DIR}/app_localizations_${code}.h
    ${QV_L10N_GEN_DIR}/app_localizations_${code}.cpp)
endforeach()

# Every data file is an input: a new or removed file re-runs the configuration.
file(GLOB QV_L10N_DATA_FILES CONFIGURE_DEPENDS ${QV_L10N_DATA_DIR}/*.json)

add_custom_command(
  OUTPUT ${QV_L10N_GENERATED}
  COMMAND ${QV_GEN_L10N_COMMAND} ${QV_L10N_DATA_DIR} ${QV_L10N_GEN_DIR}
  DEPENDS ${QV_GEN_L10N_DEPENDS} ${QV_L10N_DATA_FILES}
  COMMENT "Generating the message catalogue from ${QV_L10N_DATA_DIR}"
  VERBATIM)

add_library(quorvanta_l10n STATIC
  ${QV_L10N_GENERATED}
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/app_locale.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/app_locale.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/plural.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/plural.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/l10n.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/l10n.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/bidi_text.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/bidi_text.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/text_join.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/text_join.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/toolkit_texts.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/toolkit_texts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/due_dates.h
  ${CMAKE_CURRENT_SOURCE_DIR}/l10n/due_dates.cpp)
# The generated classes are tens of thousands of one-line functions: no debug information for
# them keeps the library small and the build quick.
set_source_files_properties(${QV_L10N_GENERATED} PROPERTIES COMPILE_OPTIONS "-g0")
qv_warnings(quorvanta_l10n)
set_target_properties(quorvanta_l10n PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
target_include_directories(quorvanta_l10n PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
target_link_libraries(quorvanta_l10n PUBLIC Qt6::Core Qt6::Widgets ICU::uc ICU::i18n)
