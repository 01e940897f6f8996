# The smoke run that shows the text editor, its find window, the paragraph dialog, the print
# preview and the tab host, in English and German, under Xvfb, and keeps their screenshots in
# build/<config>/screenshots/viewers-text.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

add_executable(kelvane_viewers_text_screens ${KELVANE_TEST_DIR}/text_screens.cpp)
target_link_libraries(kelvane_viewers_text_screens PRIVATE kelvane_viewers_testing GTest::gtest)
target_include_directories(kelvane_viewers_text_screens PRIVATE ${PROJECT_SOURCE_DIR}/tests)
add_test(NAME viewers_text_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_viewers_text_screens>
          ${CMAKE_BINARY_DIR}/screenshots/viewers-text)
set_tests_properties(viewers_text_screens PROPERTIES LABELS "viewers;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb
  ENVIRONMENT "${KELVANE_VIEWER_LSAN}")
