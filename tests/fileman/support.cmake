# What the file manager's tests share, each compiled once.
#   kelvane_fileman_testing          a real formatted safe with a scripted prompt, a temporary
#                                    host folder and a fake desktop opener
#   kelvane_fileman_fileops_testing  file operations inside the safe and between two safes
#   kelvane_fileman_hostops_testing  operations across the border of the safe
#   kelvane_fileman_window_testing   the safe under the file manager's windows, every box
#                                    answered by the scripted message-box answerer
# The file-operation and host-operation fixtures each keep their own view of an audit record,
# so no program links both.
add_library(kelvane_fileman_testing STATIC
  ${KELVANE_TEST_DIR}/support/fake_opener.cpp
  ${KELVANE_TEST_DIR}/support/host_folder.cpp
  ${KELVANE_TEST_DIR}/support/safe_fixture.cpp
)
target_include_directories(kelvane_fileman_testing PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_fileman_testing PUBLIC kelvane_fileman GTest::gtest)

add_library(kelvane_fileman_fileops_testing STATIC ${KELVANE_TEST_DIR}/support/fileops_fixture.cpp)
target_link_libraries(kelvane_fileman_fileops_testing PUBLIC kelvane_fileman_testing)

add_library(kelvane_fileman_hostops_testing STATIC ${KELVANE_TEST_DIR}/support/host_ops_fixture.cpp)
target_link_libraries(kelvane_fileman_hostops_testing PUBLIC kelvane_fileman_testing)

if(TARGET kelvane_fileman_ui)
  add_library(kelvane_fileman_window_testing STATIC ${KELVANE_TEST_DIR}/support/window_safe_fixture.cpp)
  target_link_libraries(kelvane_fileman_window_testing PUBLIC kelvane_fileman_fileops_testing kelvane_fileman_ui
                                                              kelvane_ui_testing)
endif()
