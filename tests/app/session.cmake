# The session's logic without a window (sizes, container creation, the mount by level, the resize
# plan, the change of credentials) over real files, and the session of the main window over a real
# data folder on the offscreen platform, every box answered by the scripted answerer.
if(NOT TARGET kelvane_app)
  return()
endif()

kelvane_add_test(app_session_logic_tests
  SOURCES
    ${KELVANE_TEST_DIR}/session/safe_files_test.cpp
    ${KELVANE_TEST_DIR}/session/credential_change_test.cpp
  LIBS kelvane_session
  LABELS "app;unit")

kelvane_add_test(app_session_window_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/support/u3_device_folder.cpp
    ${KELVANE_TEST_DIR}/session/session_fixture.cpp
    ${KELVANE_TEST_DIR}/session/login_mount_test.cpp
    ${KELVANE_TEST_DIR}/session/first_run_test.cpp
    ${KELVANE_TEST_DIR}/session/closing_test.cpp
    ${KELVANE_TEST_DIR}/session/rebuild_test.cpp
    ${KELVANE_TEST_DIR}/session/credentials_window_test.cpp
    ${KELVANE_TEST_DIR}/session/hosted_pages_test.cpp
  LIBS kelvane_app kelvane_ui_testing
  LABELS "app;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
