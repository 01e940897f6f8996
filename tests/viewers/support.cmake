# What the viewers' tests share, compiled once:
#   kelvane_viewers_testing  the file manager's windows over a real safe (every box answered by
#                            the scripted answerer) with the viewers on top, helpers that put
#                            documents into the safe and open them in the viewers, the test
#                            standing in for the main window around a tab host, and builders of
#                            short media files and PDF documents
#   KELVANE_VIEWER_LSAN      the environment entry that hands LeakSanitizer the leaks of the
#                            third-party libraries under the viewers (none of them ours)
if(NOT TARGET kelvane_viewers OR NOT TARGET kelvane_fileman_window_testing)
  return()
endif()

add_library(kelvane_viewers_testing STATIC ${KELVANE_TEST_DIR}/support/viewer_safe_fixture.cpp
                                           ${KELVANE_TEST_DIR}/support/tab_owner_fixture.cpp
                                           ${KELVANE_TEST_DIR}/support/media_builder.cpp
                                           ${KELVANE_TEST_DIR}/support/pdf_builder.cpp)
target_include_directories(kelvane_viewers_testing PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_viewers_testing PUBLIC kelvane_viewers kelvane_fileman_window_testing)
set(KELVANE_VIEWER_LSAN "LSAN_OPTIONS=suppressions=${KELVANE_TEST_DIR}/support/third_party_leaks.supp")
