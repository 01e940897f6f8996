kelvane_add_test(engine_blocks_tests
  SOURCES
    ${KELVANE_TEST_DIR}/container_test.cpp
    ${KELVANE_TEST_DIR}/block_cache_test.cpp
    ${KELVANE_TEST_DIR}/block_bitmap_test.cpp
    ${KELVANE_TEST_DIR}/streaming_copy_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")

kelvane_add_test(engine_blocks_concurrency_tests
  SOURCES
    ${KELVANE_TEST_DIR}/efthread_test.cpp
    ${KELVANE_TEST_DIR}/block_io_event_test.cpp
    ${KELVANE_TEST_DIR}/io_scheduler_test.cpp
    ${KELVANE_TEST_DIR}/transfer_thread_test.cpp
    ${KELVANE_TEST_DIR}/scheduler_stress_test.cpp
  LIBS kelvane_engine
  LABELS "engine;concurrency")
