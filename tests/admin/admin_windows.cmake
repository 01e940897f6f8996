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

# The smoke run that shows the administration windows, in English and German, under Xvfb and
# keeps their screenshots in build/<config>/screenshots/admin.
add_executable(kelvane_admin_screens ${KELVANE_TEST_DIR}/admin_screens.cpp)
target_link_libraries(kelvane_admin_screens PRIVATE kelvane_admin kelvane_fileman_window_testing GTest::gtest
                      GTest::gmock)
add_test(NAME admin_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_admin_screens>
          ${CMAKE_BINARY_DIR}/screenshots/admin)
set_tests_properties(admin_screens PROPERTIES LABELS "admin;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb)
