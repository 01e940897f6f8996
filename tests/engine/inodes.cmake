kelvane_add_test(engine_inode_format_tests
  SOURCES ${KELVANE_TEST_DIR}/inode_format_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")

kelvane_add_test(engine_inode_manager_tests
  SOURCES ${KELVANE_TEST_DIR}/inode_manager_test.cpp
  LIBS kelvane_engine_testing
  LABELS "engine;unit")

kelvane_add_test(engine_inode_crash_tests
  SOURCES ${KELVANE_TEST_DIR}/inode_crash_test.cpp
  LIBS kelvane_engine_testing
  LABELS "engine;crash")
