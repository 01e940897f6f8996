# The media player over short WAV and AVI files written by the tests into a real safe.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()
kelvane_add_test(viewers_media_tests
  SOURCES ${KELVANE_TEST_DIR}/media_player_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")

# The same where no media back end can be had.
kelvane_add_test(viewers_media_no_backend_tests
  SOURCES ${KELVANE_TEST_DIR}/media_no_backend_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_MEDIA_BACKEND=none;${KELVANE_VIEWER_LSAN}")

# No clear copy of a viewed picture, PDF or medium on the disk, watched with strace where it is
# installed.
kelvane_add_test(viewers_media_no_leak_tests
  SOURCES ${KELVANE_TEST_DIR}/media_no_leak_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}"
  TIMEOUT 400)
