# Fuzzing of the key file: the file's entry list and an entry's own pairs (see fuzz/).
kelvane_add_format_fuzzer(key_file
  SOURCE ${KELVANE_TEST_DIR}/fuzz/key_file_fuzz_target.cpp
  INPUTS ${KELVANE_TEST_DIR}/fuzz
  LIBS kelvane_keystore
  LABELS "keystore")
