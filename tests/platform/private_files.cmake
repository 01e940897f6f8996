# The doors for clear copies: private folders and the test whether another program holds a file.
kelvane_add_test(platform_private_files_tests
  SOURCES ${KELVANE_TEST_DIR}/private_files_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
