# The file manager's windows over a real safe, every box answered by the scripted answerer: the
# progress and properties dialogs, the search window, the temporary-folder choice, and the Open
# command with the file monitor over real clear copies and a fake desktop opener.
if(NOT TARGET kelvane_fileman_ui)
  return()
endif()

kelvane_add_test(fileman_window_tests
  SOURCES
    ${KELVANE_TEST_DIR}/support/safe_fixture.cpp
    ${KELVANE_TEST_DIR}/support/fileops_fixture.cpp
    ${KELVANE_TEST_DIR}/support/host_folder.cpp
    ${KELVANE_TEST_DIR}/support/fake_opener.cpp
    ${KELVANE_TEST_DIR}/support/window_safe_fixture.cpp
    ${KELVANE_TEST_DIR}/file_monitor_test.cpp
    ${KELVANE_TEST_DIR}/find_test.cpp
    ${KELVANE_TEST_DIR}/markup_name_box_test.cpp
    ${KELVANE_TEST_DIR}/progress_dlg_test.cpp
    ${KELVANE_TEST_DIR}/properties_test.cpp
    ${KELVANE_TEST_DIR}/temp_choice_test.cpp
  LIBS kelvane_fileman_ui kelvane_ui_testing
  LABELS "fileman;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# What the windows stand on for clear copies: the desktop's recent files and the leftovers of
# an earlier run.
kelvane_add_test(fileman_clear_copy_tests
  SOURCES
    ${KELVANE_TEST_DIR}/support/host_folder.cpp
    ${KELVANE_TEST_DIR}/leftover_copies_test.cpp
    ${KELVANE_TEST_DIR}/recent_documents_test.cpp
  LIBS kelvane_fileman
  LABELS "fileman;unit")
