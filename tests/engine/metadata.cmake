# The block manager and its journal.
kelvane_add_test(engine_metadata_format_tests
  SOURCES ${KELVANE_TEST_DIR}/superblock_test.cpp ${KELVANE_TEST_DIR}/journal_format_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")

kelvane_add_test(engine_block_manager_tests
  SOURCES
    ${KELVANE_TEST_DIR}/block_manager_layout_test.cpp
    ${KELVANE_TEST_DIR}/block_manager_streams_test.cpp
    ${KELVANE_TEST_DIR}/transaction_test.cpp
    ${KELVANE_TEST_DIR}/journal_test.cpp
  LIBS kelvane_engine_testing
  LABELS "engine;unit")

kelvane_add_test(engine_metadata_crash_tests
  SOURCES ${KELVANE_TEST_DIR}/metadata_crash_test.cpp
  LIBS kelvane_engine_testing
  LABELS "engine;crash")

kelvane_add_test(engine_journal_concurrency_tests
  SOURCES ${KELVANE_TEST_DIR}/journal_concurrency_test.cpp
  LIBS kelvane_engine_testing
  LABELS "engine;concurrency")
