# The U3 device host over the simulated device API, and the device-wait dialog, on the
# offscreen platform with every box answered by the scripted answerer.
if(NOT TARGET kelvane_app)
  return()
endif()

kelvane_add_test(app_device_tests
  SOURCES
    ${PROJECT_SOURCE_DIR}/tests/platform/support/u3_device_folder.cpp
    ${KELVANE_TEST_DIR}/u3_host_test.cpp
    ${KELVANE_TEST_DIR}/usb_errors_test.cpp
    ${KELVANE_TEST_DIR}/usb_wait_test.cpp
  LIBS kelvane_app kelvane_ui_testing
  LABELS "app;window"
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
