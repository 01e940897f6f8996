kelvane_add_test(engine_foundation_tests
  SOURCES ${KELVANE_TEST_DIR}/errors_test.cpp ${KELVANE_TEST_DIR}/path_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")
