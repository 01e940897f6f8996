# The doors to the host's files: unbuffered opening, creation times, free space, whole writes.
kelvane_add_test(platform_host_file_tests
  SOURCES ${KELVANE_TEST_DIR}/host_file_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
