# The copy loop of files across the border of the safe, with its helper thread; ThreadSanitizer
# runs it with the concurrency label.
kelvane_add_test(fileman_chunk_pump_tests
  SOURCES ${KELVANE_TEST_DIR}/chunk_pump_test.cpp
  LIBS kelvane_fileman_testing
  LABELS "fileman;concurrency")
