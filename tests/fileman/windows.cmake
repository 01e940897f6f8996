# The file manager's windows over a real safe, every box answered by the scripted answerer: the
# progress and properties dialogs, the search window, the temporary-folder choice, and the Open
# command with the file monitor over real clear copies and a fake desktop opener.
if(NOT TARGET kelvane_fileman_ui)
  return()
endif()

kelvane_add_test(fileman_window_tests
  SOURCES
    ${KELVANE_TEST_DIR}/file_monitor_test.cpp
    ${KELVANE_TEST_DIR}/find_test.cpp
    ${KELVANE_TEST_DIR}/markup_name_box_test.cpp
    ${KELVANE_TEST_DIR}/progress_dlg_test.cpp
    ${KELVANE_TEST_DIR}/properties_test.cpp
    ${KELVANE_TEST_DIR}/temp_choice_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
  LIBS kelvane_fileman_window_testing
  LABELS "fileman;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# What the windows stand on for clear copies: their life from naming to clean-up, the desktop's
# recent files and the leftovers of an earlier run.
kelvane_add_test(fileman_clear_copy_tests
  SOURCES
    ${KELVANE_TEST_DIR}/clear_copy_life_test.cpp
    ${KELVANE_TEST_DIR}/leftover_copies_test.cpp
    ${KELVANE_TEST_DIR}/recent_documents_test.cpp
  LIBS kelvane_fileman_testing
  LABELS "fileman;unit")

# The smoke run that shows every window of the program, in English and German, under Xvfb and
# keeps their screenshots in build/<config>/screenshots/windows.
if(TARGET kelvane_keystore_ui)
  add_executable(kelvane_window_screens ${KELVANE_TEST_DIR}/window_screens.cpp)
  target_link_libraries(kelvane_window_screens PRIVATE kelvane_fileman_window_testing kelvane_keystore_ui
                        GTest::gtest GTest::gmock)
  add_test(NAME window_screens
    COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_window_screens>
            ${CMAKE_BINARY_DIR}/screenshots/windows)
  set_tests_properties(window_screens PROPERTIES LABELS "ui;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb)
endif()
