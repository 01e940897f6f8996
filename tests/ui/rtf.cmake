# The RTF reader and writer: round trips, documents of other writers, and hostile input.
kelvane_add_test(rtf_tests
  SOURCES ${KELVANE_TEST_DIR}/rtf_roundtrip_test.cpp ${KELVANE_TEST_DIR}/rtf_reader_test.cpp
          ${KELVANE_TEST_DIR}/rtf_test_support.cpp
  LIBS kelvane_rtf
  LABELS "ui;unit")
kelvane_add_test(rtf_hostile_tests
  SOURCES ${KELVANE_TEST_DIR}/rtf_hostile_test.cpp ${KELVANE_TEST_DIR}/rtf_test_support.cpp
  LIBS kelvane_rtf
  LABELS "ui;unit;fuzz")
