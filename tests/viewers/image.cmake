# The image, PDF and media viewers' tests share one fixture over a real safe; it is declared
# here, the first of their groups, and used by the stream, image, pdf and media groups.
if(NOT TARGET kelvane_viewers OR NOT TARGET kelvane_fileman_window_testing)
  return()
endif()
add_library(kelvane_viewers_media_testing STATIC ${KELVANE_TEST_DIR}/media_support/media_builder.cpp
                                                 ${KELVANE_TEST_DIR}/media_support/pdf_builder.cpp
                                                 ${KELVANE_TEST_DIR}/media_support/viewer_safe_fixture.cpp)
target_include_directories(kelvane_viewers_media_testing PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_viewers_media_testing PUBLIC kelvane_fileman_window_testing kelvane_viewers)
# Under the sanitizers: leaks inside Qt's PDF and media libraries are theirs, not ours.
set(KELVANE_VIEWER_MEDIA_LSAN "LSAN_OPTIONS=suppressions=${KELVANE_TEST_DIR}/media_support/third_party_leaks.supp")

# The image viewer over pictures in a real safe.
kelvane_add_test(viewers_image_tests
  SOURCES ${KELVANE_TEST_DIR}/image_viewer_test.cpp
  LIBS kelvane_viewers_media_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_MEDIA_LSAN}")

# Printing without a clear copy on disk, shared by the image and PDF viewers.
kelvane_add_test(viewers_print_tests
  SOURCES ${KELVANE_TEST_DIR}/image_print_test.cpp
  LIBS kelvane_viewers_media_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_MEDIA_LSAN}")
