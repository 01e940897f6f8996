# The PDF viewer over documents written by the tests into a real safe.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()
kelvane_add_test(viewers_pdf_tests
  SOURCES ${KELVANE_TEST_DIR}/pdf_viewer_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")
