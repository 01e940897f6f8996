# The doors to the host's files: unbuffered opening, creation times, free space, whole writes.
kelvane_add_test(platform_host_file_tests
  SOURCES ${KELVANE_TEST_DIR}/host_file_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
# The small doors besides: locks, status, names, positioned reads and writes, pages, the wall clock.
kelvane_add_test(platform_file_primitives_tests
  SOURCES ${KELVANE_TEST_DIR}/file_primitives_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
# Replacing a file whole, with a fault at every step.
kelvane_add_test(platform_atomic_replace_tests
  SOURCES ${KELVANE_TEST_DIR}/atomic_replace_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
