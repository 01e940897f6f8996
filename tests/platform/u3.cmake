# The simulated U3 device API through its control FIFO, with the threads it calls back on.
kelvane_add_test(platform_u3_tests
  SOURCES ${KELVANE_TEST_DIR}/support/u3_device_folder.cpp ${KELVANE_TEST_DIR}/u3_simulator_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
