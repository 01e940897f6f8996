# The main window and the process around it, over a real simulated device and data folder, on
# the offscreen platform with every box answered by the scripted answerer; the program itself
# runs as a child for the single-instance rule.
if(NOT TARGET kelvane)
  return()
endif()

kelvane_add_test(app_main_window_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/support/u3_device_folder.cpp
    ${KELVANE_TEST_DIR}/main_window_test.cpp
    ${KELVANE_TEST_DIR}/ini_section_test.cpp
    ${KELVANE_TEST_DIR}/text_fit_test.cpp
  LIBS kelvane_app kelvane_ui_testing
  LABELS "app;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
target_compile_definitions(app_main_window_tests PRIVATE KELVANE_PROGRAM="$<TARGET_FILE:kelvane>")
add_dependencies(app_main_window_tests kelvane)

# The smoke run that shows the shell's windows, in English and German, under Xvfb and keeps their
# screenshots in build/<config>/screenshots/app.
add_executable(kelvane_app_screens ${KELVANE_TEST_DIR}/app_screens.cpp)
target_link_libraries(kelvane_app_screens PRIVATE kelvane_app kelvane_ui_testing)
add_test(NAME app_screens
  COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/smoke_screens.sh $<TARGET_FILE:kelvane_app_screens>
          ${CMAKE_BINARY_DIR}/screenshots/app)
set_tests_properties(app_screens PROPERTIES LABELS "app;window;smoke" TIMEOUT 300 RESOURCE_LOCK xvfb)
