# What window tests of every layer share: the scripted message-box answerer and the offscreen
# window fixture, with Qt Test for driving widgets, and the frame of the screens programs. Link
# kelvane_ui_testing and derive the test fixture from WindowTest.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

add_library(kelvane_ui_testing STATIC
  ${KELVANE_TEST_DIR}/support/modal_script.cpp
  ${KELVANE_TEST_DIR}/support/modal_watchdog.cpp
  ${KELVANE_TEST_DIR}/support/scripted_answerer.cpp
  ${KELVANE_TEST_DIR}/support/screens_program.cpp
  ${KELVANE_TEST_DIR}/support/screenshot.cpp
  ${KELVANE_TEST_DIR}/support/window_test.cpp
  ${KELVANE_TEST_DIR}/support/text_fit.cpp
)
target_include_directories(kelvane_ui_testing PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_ui_testing PUBLIC kelvane_ui Qt6::Test GTest::gtest)

# The RTF tests' documents, images and comparisons.
add_library(kelvane_rtf_testing STATIC ${KELVANE_TEST_DIR}/rtf_test_support.cpp)
target_include_directories(kelvane_rtf_testing PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kelvane_rtf_testing PUBLIC kelvane_rtf GTest::gtest)
