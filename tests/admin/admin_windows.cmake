# The administration windows and commands over a real safe, on the offscreen platform with every
# box answered by the scripted answerer: backup and restore with their backup files on the disk,
# the audit log viewer, the about box and the web commands through a fake desktop opener.
if(NOT TARGET kelvane_admin OR NOT TARGET kelvane_fileman_window_testing)
  return()
endif()

kelvane_add_test(admin_window_tests
  SOURCES
    ${KELVANE_TEST_DIR}/backup_command_test.cpp
    ${KELVANE_TEST_DIR}/restore_command_test.cpp
    ${KELVANE_TEST_DIR}/audit_log_viewer_test.cpp
    ${KELVANE_TEST_DIR}/about_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/support/u3_device_folder.cpp
  LIBS kelvane_admin kelvane_fileman_window_testing
  LABELS "admin;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
