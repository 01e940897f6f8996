# The text editor and its paragraph dialog over real files of a real safe, on the offscreen
# platform with every box answered by the scripted answerer: loading and saving RTF and ANSI
# text, the safe replacement of the file, the clipboard gate, the Secured refusals and links.
if(NOT TARGET kelvane_viewers_testing)
  return()
endif()

kelvane_add_test(viewers_text_tests
  SOURCES
    ${KELVANE_TEST_DIR}/text_editor_test.cpp
    ${KELVANE_TEST_DIR}/text_clipboard_test.cpp
    ${KELVANE_TEST_DIR}/text_codec_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
    ${KELVANE_TEST_DIR}/paragraph_test.cpp
  LIBS kelvane_viewers_testing
  LABELS "viewers;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${KELVANE_VIEWER_LSAN}")
