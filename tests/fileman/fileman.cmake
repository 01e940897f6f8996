# The file manager core: display texts, attribute and time mappings, the audit log format and
# ring, record sorting and the icon cache.
kelvane_add_test(fileman_unit_tests
  SOURCES
    ${KELVANE_TEST_DIR}/audit_log_format_test.cpp
    ${KELVANE_TEST_DIR}/audit_record_fields_test.cpp
    ${KELVANE_TEST_DIR}/display_text_test.cpp
    ${KELVANE_TEST_DIR}/host_file_mapping_test.cpp
    ${KELVANE_TEST_DIR}/icon_cache_test.cpp
    ${KELVANE_TEST_DIR}/record_sort_test.cpp
  LIBS kelvane_fileman
  LABELS "fileman;unit")

# The file manager over a real formatted safe: listing, sorting, folders and the audit log file.
kelvane_add_test(fileman_safe_tests
  SOURCES
    ${KELVANE_TEST_DIR}/fileman_audit_log_test.cpp
    ${KELVANE_TEST_DIR}/fileman_frame_test.cpp
    ${KELVANE_TEST_DIR}/fileman_listing_test.cpp
  LIBS kelvane_fileman_testing
  LABELS "fileman;unit")

# The file manager's texts in the program's catalogues.
kelvane_add_test(fileman_catalogue_tests
  SOURCES ${KELVANE_TEST_DIR}/fileman_catalogue_test.cpp
  LIBS kelvane_fileman kelvane_ui
  LABELS "fileman;unit")
