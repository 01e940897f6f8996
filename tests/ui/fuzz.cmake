# Fuzzing of the RTF reader and writer (see fuzz/).
kelvane_add_format_fuzzer(rtf
  SOURCE ${KELVANE_TEST_DIR}/fuzz/rtf_fuzz_target.cpp
  INPUTS ${KELVANE_TEST_DIR}/fuzz
  LIBS kelvane_rtf
  LABELS "ui")
