# The process pieces of the application: instance locks, core dumps off, quit signals.
kelvane_add_test(platform_process_tests
  SOURCES ${KELVANE_TEST_DIR}/process_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
