# Checks of the message catalogue's data files (label catalogue): read straight from the source
# folder, so they need neither the generated classes nor the application.
if(DEFINED QV_L10N_DATA_DIR)
  set(QV_CATALOGUE_DATA_DIR ${QV_L10N_DATA_DIR})
else()
  set(QV_CATALOGUE_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/../l10n/data)
endif()
set(QV_CATALOGUE_CHECK_DIR ${CMAKE_CURRENT_LIST_DIR}/catalogue_classes)

add_library(catalogue_data_support STATIC
  ${QV_CATALOGUE_CHECK_DIR}/catalogue_data.h ${QV_CATALOGUE_CHECK_DIR}/catalogue_data.cpp)
qv_warnings(catalogue_data_support)
set_target_properties(catalogue_data_support PROPERTIES AUTOMOC OFF)
target_compile_definitions(catalogue_data_support PRIVATE QV_L10N_DATA_DIR="${QV_CATALOGUE_DATA_DIR}")
target_include_directories(catalogue_data_support PUBLIC ${QV_CATALOGUE_CHECK_DIR})
target_link_libraries(catalogue_data_support PUBLIC Qt6::Core)

# Every class: the keys of keys.json, filled texts, the placeholders of English, every plural
# category of the language.
qv_add_test(NAME catalogue_classes_test LABELS catalogue
  SOURCES ${QV_CATALOGUE_CHECK_DIR}/catalogue_classes_test.cpp
  LIBS catalogue_data_support ICU::uc ICU::i18n Qt6::Core)

# Texts of the other classes still the same as English, outside the allow-list.
qv_add_test(NAME catalogue_english_left_test LABELS catalogue
  SOURCES ${QV_CATALOGUE_CHECK_DIR}/english_left_test.cpp
  LIBS catalogue_data_support Qt6::Core)
