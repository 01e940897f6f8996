# The image viewer and the printing of the image and PDF viewers, over pictures and documents in a real safe.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

# The image viewer over pictures in a real safe.
kelvane_add_test(viewers_image_tests
  SOURCES ${KELVANE_TEST_DIR}/image_viewer_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")

# Printing without a clear copy on disk, shared by the image and PDF viewers.
kelvane_add_test(viewers_print_tests
  SOURCES ${KELVANE_TEST_DIR}/image_print_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")
