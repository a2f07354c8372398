# The message catalogue: locale resolution, plural selection, generated texts (label catalogue).
if(TARGET quorvanta_l10n)
  qv_add_test(NAME catalogue_lookup_test LABELS catalogue NO_GTEST_MAIN
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/l10n_test_main.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/locale_resolution_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/plural_test.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/catalogue_texts_test.cpp
    LIBS quorvanta_l10n)

  # systemL10n reads the system's list; here the environment sets it (a language without a
  # catalogue first, then French).
  qv_add_test(NAME catalogue_system_test LABELS catalogue NO_GTEST_MAIN
    SOURCES
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/l10n_test_main.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/catalogue/system_locale_test.cpp
    LIBS quorvanta_l10n
    ENV LANGUAGE=sw_KE:fr_FR LANG=sw_KE.UTF-8 LC_ALL= LC_MESSAGES=
    # Windows takes the list of languages from the user's settings, not from LANGUAGE.
    NOT_UNDER_WINE SystemCatalogue.SkipsALanguageWithoutCatalogue)
endif()

# The texts made from the catalogue: due labels and their order (in a fixed time zone), the
# messaging-app texts of minutes and tasks, and the list of minutes languages.
qv_add_test(NAME catalogue_due_dates_test LABELS catalogue
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue/due_dates_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV "TZ=Europe/Berlin" "LANG=en_GB.UTF-8" "LANGUAGE=en_GB" "LC_ALL=en_GB.UTF-8")
qv_add_test(NAME catalogue_formats_test LABELS catalogue
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/catalogue/whatsapp_text_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/catalogue/languages_test.cpp
  LIBS quorvanta_test_support NO_GTEST_MAIN
  ENV LANGUAGE=en_US LANG=en_US.UTF-8 LC_ALL= LC_MESSAGES=)
