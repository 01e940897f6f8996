kelvane_add_test(keystore_tests
  SOURCES
    ${KELVANE_TEST_DIR}/xdr_test.cpp
    ${KELVANE_TEST_DIR}/entry_cipher_test.cpp
    ${KELVANE_TEST_DIR}/keysafe_test.cpp
    ${KELVANE_TEST_DIR}/key_file_save_test.cpp
  LIBS kelvane_keystore
  LABELS "keystore;unit")
