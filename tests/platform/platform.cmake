kelvane_add_test(platform_tests
  SOURCES ${KELVANE_TEST_DIR}/ansi_codepage_test.cpp ${KELVANE_TEST_DIR}/support_test.cpp
  LIBS kelvane_platform
  LABELS "platform;unit")
