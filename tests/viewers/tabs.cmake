# The viewer tab host over a real safe: Secure View dispatch by viewer kind to the text editor
# and to registered stand-in viewers, the audit record, menu lending and shortcut suspension,
# closing tabs, and the Open command; the viewer kinds of the file manager.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

kelvane_add_test(viewers_tabs_tests
  SOURCES
    ${KELVANE_TEST_DIR}/tabs_host_test.cpp
    ${KELVANE_TEST_DIR}/tabs_viewer_kind_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/viewers/support/third_party_leaks.supp")
