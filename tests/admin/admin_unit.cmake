# The plain rules under the administration windows: the audit log's CSV export, the backup's
# paths, names and size estimate, and the maker's addresses.
if(NOT TARGET kelvane_admin)
  return()
endif()

kelvane_add_test(admin_unit_tests
  SOURCES
    ${KELVANE_TEST_DIR}/audit_log_csv_test.cpp
    ${KELVANE_TEST_DIR}/backup_plan_test.cpp
    ${KELVANE_TEST_DIR}/web_addresses_test.cpp
  LIBS kelvane_admin
  LABELS "admin;unit")
