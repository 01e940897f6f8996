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
