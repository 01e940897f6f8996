# The text editor leaves no clear copy on a disk: a scenario program opens, edits, saves,
# previews and prints documents holding a unique marker, under strace; the test then looks at
# every file the scenario created or wrote and at the temporary folders.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

add_executable(viewers_text_leak_scenario ${KELVANE_TEST_DIR}/text_leak_scenario.cpp)
target_link_libraries(viewers_text_leak_scenario PRIVATE kelvane_viewers_testing GTest::gtest)
target_include_directories(viewers_text_leak_scenario PRIVATE ${PROJECT_SOURCE_DIR}/tests)

kelvane_add_test(viewers_text_leak_tests
  SOURCES ${KELVANE_TEST_DIR}/text_leak_test.cpp
  LIBS Qt6::Core GTest::gtest
  LABELS "viewers;window"
  ENVIRONMENT "${KELVANE_VIEWER_LSAN}"
  TIMEOUT 600)
target_compile_definitions(viewers_text_leak_tests PRIVATE
  KELVANE_LEAK_SCENARIO="$<TARGET_FILE:viewers_text_leak_scenario>")
add_dependencies(viewers_text_leak_tests viewers_text_leak_scenario)
