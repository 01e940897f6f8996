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

kelvane_add_test(engine_prefix_check_tests
  SOURCES ${KELVANE_TEST_DIR}/faults/prefix_check_test.cpp
  LIBS kelvane_engine_faults
  LABELS "engine")

kelvane_add_test(engine_failing_device_tests
  SOURCES ${KELVANE_TEST_DIR}/faults/failing_device_test.cpp
  LIBS kelvane_engine_faults
  LABELS "engine;crash"
  TIMEOUT 900)

# The child the process-kill test starts and kills.
add_executable(engine_kill_workload ${KELVANE_TEST_DIR}/faults/kill_workload_main.cpp)
target_link_libraries(engine_kill_workload PRIVATE kelvane_engine_faults)

kelvane_add_test(engine_process_kill_tests
  SOURCES ${KELVANE_TEST_DIR}/faults/process_kill_test.cpp
  LIBS kelvane_engine_faults
  LABELS "engine;crash"
  TIMEOUT 900)
target_compile_definitions(engine_process_kill_tests PRIVATE
  KELVANE_KILL_WORKLOAD="$<TARGET_FILE:engine_kill_workload>")
add_dependencies(engine_process_kill_tests engine_kill_workload)

# The longer run: ten times the kills. Left out of the default test command (label "soak").
add_test(NAME engine_process_kill_soak COMMAND engine_process_kill_tests)
set_tests_properties(engine_process_kill_soak PROPERTIES
  LABELS "engine;crash;soak" ENVIRONMENT "KELVANE_KILL_ROUNDS=500" TIMEOUT 7200)

kelvane_add_test(engine_shared_filesystem_tests
  SOURCES ${KELVANE_TEST_DIR}/faults/shared_filesystem_test.cpp
  LIBS kelvane_engine_faults
  LABELS "engine;concurrency")

# The longer run of the failing device: twenty workloads. Left out of the default test command.
add_test(NAME engine_failing_device_soak COMMAND engine_failing_device_tests)
set_tests_properties(engine_failing_device_soak PROPERTIES
  LABELS "engine;crash;soak" ENVIRONMENT "KELVANE_DEVICE_WORKLOADS=20" TIMEOUT 7200)
