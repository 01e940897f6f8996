kelvane_add_test(engine_inode_format_tests
  SOURCES ${KELVANE_TEST_DIR}/inode_format_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")
