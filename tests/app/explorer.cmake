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

# The smoke run that shows the explorer in each view style, in English and German, under Xvfb and
# keeps their screenshots in build/<config>/screenshots/explorer.
add_executable(kelvane_explorer_screens ${KELVANE_TEST_DIR}/explorer/explorer_screens.cpp
                                        ${KELVANE_TEST_DIR}/explorer/explorer_fixture.cpp)
target_include_directories(kelvane_explorer_screens PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_explorer_screens PRIVATE kelvane_app kelvane_fileman_window_testing GTest::gtest
                      GTest::gmock)
add_test(NAME explorer_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_explorer_screens>
          ${CMAKE_BINARY_DIR}/screenshots/explorer)
set_tests_properties(explorer_screens PROPERTIES LABELS "app;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb)
