kelvane_add_test(engine_efs_directory_format_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_directory_format_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")
