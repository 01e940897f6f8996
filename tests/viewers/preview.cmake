# The print preview and printing: scale modes, rows and columns over real rendered pages, the
# print dialogs without printing to a file, and pages handed to a stand-in print command.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

kelvane_add_test(viewers_preview_tests
  SOURCES ${KELVANE_TEST_DIR}/preview_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")
