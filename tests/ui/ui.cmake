# The user-interface foundation: translation, boxes and handlers, base form, language dialog,
# step window, image lists and file version.
kelvane_add_test(ui_unit_tests
  SOURCES
    ${KELVANE_TEST_DIR}/file_version_test.cpp
    ${KELVANE_TEST_DIR}/language_list_test.cpp
    ${KELVANE_TEST_DIR}/translation_test.cpp
  LIBS kelvane_ui
  LABELS "ui;unit")
target_compile_definitions(ui_unit_tests PRIVATE
  KELVANE_EXPECTED_MAJOR=${PROJECT_VERSION_MAJOR}
  KELVANE_EXPECTED_MINOR=${PROJECT_VERSION_MINOR}
  KELVANE_EXPECTED_PATCH=${PROJECT_VERSION_PATCH}
  KELVANE_EXPECTED_TWEAK=$<IF:$<BOOL:${PROJECT_VERSION_TWEAK}>,${PROJECT_VERSION_TWEAK},0>)

kelvane_add_test(ui_window_tests
  SOURCES
    ${KELVANE_TEST_DIR}/gt_form_test.cpp
    ${KELVANE_TEST_DIR}/image_list_test.cpp
    ${KELVANE_TEST_DIR}/message_box_test.cpp
    ${KELVANE_TEST_DIR}/modal_watchdog_test.cpp
    ${KELVANE_TEST_DIR}/run_handler_test.cpp
    ${KELVANE_TEST_DIR}/set_lang_test.cpp
    ${KELVANE_TEST_DIR}/step_window_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
    ${KELVANE_TEST_DIR}/widgets/action_button_test.cpp
    ${KELVANE_TEST_DIR}/widgets/centre_on_screen_test.cpp
  LIBS kelvane_ui_testing
  LABELS "ui;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Every text marked for translation in the sources is in the catalogues, and German is complete.
add_test(NAME ui_catalogues_match_sources
  COMMAND ${KELVANE_TEST_DIR}/check_catalogues.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(ui_catalogues_match_sources PROPERTIES LABELS "ui;unit")
