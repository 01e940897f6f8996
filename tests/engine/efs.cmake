kelvane_add_test(engine_efs_directory_format_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_directory_format_test.cpp
  LIBS kelvane_engine
  LABELS "engine;unit")

kelvane_add_test(engine_efs_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_lifecycle_test.cpp ${KELVANE_TEST_DIR}/efs_handles_test.cpp
          ${KELVANE_TEST_DIR}/efs_names_test.cpp ${KELVANE_TEST_DIR}/efs_stream_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;unit")

kelvane_add_test(engine_efs_crash_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_crash_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;crash"
  TIMEOUT 900)

kelvane_add_test(engine_efs_concurrency_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_concurrency_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;concurrency")

# The file system over the threaded and the synchronous scheduler alike.
kelvane_add_test(engine_efs_block_io_tests
  SOURCES ${KELVANE_TEST_DIR}/synchronous_io_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;concurrency")

# A small block cache under journal traffic and threads; a lock-up ends the test through its
# watchdog or, at the latest, through the time-out.
kelvane_add_test(engine_efs_small_cache_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_small_cache_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;concurrency"
  TIMEOUT 400)

# A file above 4 GiB in a container file: writes and reads over 4 GiB, so it is left out of the
# default test command (label "soak").
kelvane_add_test(engine_efs_large_file_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_large_file_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;soak"
  TIMEOUT 3600)

kelvane_add_test(engine_efs_journal_cache_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_journal_cache_test.cpp ${KELVANE_TEST_DIR}/efs_metadata_read_ahead_test.cpp
          ${KELVANE_TEST_DIR}/efs_folder_removal_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;unit")

# A limit of inodes in memory far below what the folders hold, with threads among the cases.
kelvane_add_test(engine_efs_inode_limit_tests
  SOURCES ${KELVANE_TEST_DIR}/efs_inode_limit_test.cpp
  LIBS kelvane_efs_consistency
  LABELS "engine;concurrency")
