# The file operations inside the safe and between two safes, over real containers: the staged
# replacement of a file, copy, move, delete, backup and restore copies.
kelvane_add_test(fileman_fileops_tests
  SOURCES
    ${KELVANE_TEST_DIR}/backup_test.cpp
    ${KELVANE_TEST_DIR}/copy_test.cpp
    ${KELVANE_TEST_DIR}/delete_test.cpp
    ${KELVANE_TEST_DIR}/move_test.cpp
    ${KELVANE_TEST_DIR}/staged_safe_file_test.cpp
  LIBS kelvane_fileman_fileops_testing
  LABELS "fileman;unit")
