# The account dialogs (log-in, change of credentials, configuration wizard) as real windows,
# every box answered by the scripted answerer; and the smoke run that shows two of them under
# Xvfb and keeps their screenshots in the build folder.
if(NOT TARGET kelvane_keystore_ui)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

kelvane_add_test(keystore_dialog_tests
  SOURCES
    ${KELVANE_TEST_DIR}/login_test.cpp
    ${KELVANE_TEST_DIR}/changepass_test.cpp
    ${KELVANE_TEST_DIR}/confwiz_test.cpp
    ${KELVANE_TEST_DIR}/confwiz_checks_test.cpp
    ${KELVANE_TEST_DIR}/confwiz_licence_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
  LIBS kelvane_keystore_ui kelvane_ui_testing
  LABELS "keystore;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

add_executable(kelvane_dialog_screens ${KELVANE_TEST_DIR}/dialog_screens.cpp)
target_link_libraries(kelvane_dialog_screens PRIVATE kelvane_keystore_ui kelvane_ui_testing)
add_test(NAME keystore_dialog_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_dialog_screens>
          ${CMAKE_BINARY_DIR}/screenshots)
# Every run under Xvfb takes the same lock, so parallel runs never race for a display number.
set_tests_properties(keystore_dialog_screens PROPERTIES LABELS "ui;window;smoke" TIMEOUT 120 RESOURCE_LOCK xvfb)
