# The image viewer, the PDF viewer and the media player in every language and font, and their
# screenshots.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()
kelvane_add_test(viewers_media_fit_tests
  SOURCES ${KELVANE_TEST_DIR}/media_fit_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")

# The smoke run that shows each of these viewers, in English and German, under Xvfb and keeps
# their screenshots in build/<config>/screenshots/viewers-media.
add_executable(kelvane_viewer_media_screens ${KELVANE_TEST_DIR}/media_screens.cpp)
target_link_libraries(kelvane_viewer_media_screens PRIVATE kelvane_viewers_testing GTest::gtest GTest::gmock)
add_test(NAME viewers_media_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_viewer_media_screens>
          ${CMAKE_BINARY_DIR}/screenshots/viewers-media)
set_tests_properties(viewers_media_screens PROPERTIES LABELS "viewers;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb)
