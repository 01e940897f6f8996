# The engine under faults: a seeded workload of whole-file-system operations with its model of
# the tree, a device that fails or drops writes, and the harnesses that kill, fail and load
# the engine.
add_library(kelvane_engine_faults STATIC
  ${KELVANE_TEST_DIR}/faults/tree_model.cpp
  ${KELVANE_TEST_DIR}/faults/random_workload.cpp
  ${KELVANE_TEST_DIR}/faults/prefix_check.cpp
  ${KELVANE_TEST_DIR}/support/failing_container.cpp)
target_include_directories(kelvane_engine_faults PUBLIC ${KELVANE_TEST_DIR}/faults ${KELVANE_TEST_DIR}/support
                                                        ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kelvane_engine_faults PUBLIC kelvane_efs_consistency)

kelvane_add_test(engine_failing_device_tests
  SOURCES ${KELVANE_TEST_DIR}/faults/failing_device_test.cpp
  LIBS kelvane_engine_faults
  LABELS "engine;crash"
  TIMEOUT 900)
