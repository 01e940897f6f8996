# Fuzzing of the audit log's header and records (see fuzz/).
kelvane_add_format_fuzzer(audit_log
  SOURCE ${KELVANE_TEST_DIR}/fuzz/audit_log_fuzz_target.cpp
  INPUTS ${KELVANE_TEST_DIR}/fuzz
  LIBS kelvane_fileman
  LABELS "fileman")
