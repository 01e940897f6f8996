# The RTF reader and writer: round trips, documents of other writers, and hostile input.
kelvane_add_test(rtf_tests
  SOURCES ${KELVANE_TEST_DIR}/rtf_roundtrip_test.cpp ${KELVANE_TEST_DIR}/rtf_reader_test.cpp
  LIBS kelvane_rtf_testing
  LABELS "ui;unit")
kelvane_add_test(rtf_hostile_tests
  SOURCES ${KELVANE_TEST_DIR}/rtf_hostile_test.cpp
  LIBS kelvane_rtf_testing
  LABELS "ui;unit;fuzz")
