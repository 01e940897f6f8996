kelvane_add_test(engine_crypto_tests
  SOURCES ${KELVANE_TEST_DIR}/crypto_module_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")

kelvane_add_test(engine_crypto_concurrency_tests
  SOURCES ${KELVANE_TEST_DIR}/crypto_concurrency_test.cpp
  LIBS kelvane_engine
  LABELS "engine;concurrency")
