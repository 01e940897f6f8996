# The QIODevice over a file of the safe that every Qt reader of the viewers reads through.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()
kelvane_add_test(viewers_stream_tests
  SOURCES ${KELVANE_TEST_DIR}/stream_device_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;unit"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")
