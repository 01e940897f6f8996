# The explorer page over a real safe on the offscreen platform, every box answered by the
# scripted answerer: its list, navigation, file commands, clipboard and drag and drop, and the
# texts of its bars and menus in English and German.
if(NOT TARGET kelvane_app OR NOT TARGET kelvane_fileman_window_testing)
  return()
endif()

kelvane_add_test(app_explorer_tests
  SOURCES
    ${KELVANE_TEST_DIR}/explorer/explorer_fixture.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_logic_test.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_list_test.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_navigation_test.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_commands_test.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_clipboard_test.cpp
    ${KELVANE_TEST_DIR}/explorer/explorer_keyboard_test.cpp
  LIBS kelvane_app kelvane_fileman_window_testing
  LABELS "app;window;explorer"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
