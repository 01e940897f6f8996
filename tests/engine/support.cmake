# What the engine's tests share, each compiled once. kelvane_engine_testing: the memory,
# recording and crash-cut containers, the metadata workload and the test volume.
# kelvane_efs_consistency: the offline consistency check of a file system in a container.
add_library(kelvane_engine_testing STATIC
  ${KELVANE_TEST_DIR}/support/memory_container.cpp
  ${KELVANE_TEST_DIR}/support/recording_container.cpp
  ${KELVANE_TEST_DIR}/support/crash_cuts.cpp
  ${KELVANE_TEST_DIR}/support/metadata_workload.cpp
  ${KELVANE_TEST_DIR}/support/test_volume.cpp)
target_include_directories(kelvane_engine_testing PUBLIC ${KELVANE_TEST_DIR}/support)
target_link_libraries(kelvane_engine_testing PUBLIC kelvane_engine GTest::gtest)

add_library(kelvane_efs_consistency STATIC ${KELVANE_TEST_DIR}/support/consistency_check.cpp)
target_include_directories(kelvane_efs_consistency PUBLIC ${KELVANE_TEST_DIR}/support)
target_link_libraries(kelvane_efs_consistency PUBLIC kelvane_engine_testing)
