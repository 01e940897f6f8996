# Moving files across the border of the safe: upload, extract, extract for open, write-back and
# the shredder, over a real container and real files in a temporary host folder.
kelvane_add_test(fileman_hostops_tests
  SOURCES
    ${KELVANE_TEST_DIR}/shredder_test.cpp
    ${KELVANE_TEST_DIR}/upload_test.cpp
    ${KELVANE_TEST_DIR}/extract_test.cpp
    ${KELVANE_TEST_DIR}/clear_copy_test.cpp
    ${KELVANE_TEST_DIR}/new_version_room_test.cpp
    ${KELVANE_TEST_DIR}/host_names_test.cpp
  LIBS kelvane_fileman_hostops_testing
  LABELS "fileman;unit")

# Their texts in the program's catalogues.
kelvane_add_test(fileman_hostops_catalogue_tests
  SOURCES ${KELVANE_TEST_DIR}/hostops_catalogue_test.cpp
  LIBS kelvane_fileman kelvane_ui
  LABELS "fileman;unit")

# A bulk extract with its sync threads and the look-up of its targets' names; ThreadSanitizer runs
# them with the concurrency label.
kelvane_add_test(fileman_bulk_extract_tests
  SOURCES
    ${KELVANE_TEST_DIR}/bulk_extract_test.cpp
    ${KELVANE_TEST_DIR}/host_path_probe_test.cpp
  LIBS kelvane_fileman_hostops_testing
  LABELS "fileman;concurrency")
