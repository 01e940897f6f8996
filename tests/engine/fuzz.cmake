# Fuzzing of damaged containers. Each target damages one structure of a valid base container
# with its input, mounts it and reads everything. Kept inputs (the seed corpus and the inputs
# of past findings) run in every build; the libFuzzer programs are built in the fuzz
# configuration (clang, KELVANE_FUZZ=ON, see scripts/build.sh) and run by run count.
set(KELVANE_FUZZ_DIR ${KELVANE_TEST_DIR}/fuzz)

add_library(kelvane_engine_fuzzing STATIC ${KELVANE_FUZZ_DIR}/fuzz_base.cpp ${KELVANE_FUZZ_DIR}/fuzz_targets.cpp)
target_include_directories(kelvane_engine_fuzzing PUBLIC ${KELVANE_FUZZ_DIR})
target_link_libraries(kelvane_engine_fuzzing PUBLIC kelvane_engine_testing)

kelvane_add_test(engine_fuzz_regression_tests
  SOURCES ${KELVANE_FUZZ_DIR}/fuzz_regression_test.cpp
  LIBS kelvane_engine_fuzzing
  LABELS "engine;fuzz")
target_compile_definitions(engine_fuzz_regression_tests PRIVATE KELVANE_FUZZ_INPUTS="${KELVANE_FUZZ_DIR}")

# Writes the seed corpus and the dictionary afresh: engine_fuzz_seeds tests/engine/fuzz
add_executable(engine_fuzz_seeds ${KELVANE_FUZZ_DIR}/fuzz_seeds_main.cpp)
target_link_libraries(engine_fuzz_seeds PRIVATE kelvane_engine_fuzzing)

# Prints each target's inputs a second in this build: engine_fuzz_rate tests/engine/fuzz [inputs]
# (under taskset -c <one processor>, as run_fuzzer.sh runs the libFuzzer programs).
add_executable(engine_fuzz_rate ${KELVANE_FUZZ_DIR}/fuzz_rate_main.cpp)
target_link_libraries(engine_fuzz_rate PRIVATE kelvane_engine_fuzzing)
target_include_directories(engine_fuzz_rate PRIVATE ${PROJECT_SOURCE_DIR}/tests)

option(KELVANE_FUZZ "Build the libFuzzer programs (clang, with -fsanitize=fuzzer-no-link on every target)" OFF)
set(KELVANE_FUZZ_RUNS 100 CACHE STRING "Inputs each libFuzzer program tries in one test run")
# A million inputs per structure: at the 70-250 inputs a second each engine target runs under the
# sanitizers in one process, eight processes (fork mode, see run_fuzzer.sh) take 10-30 minutes on
# an otherwise idle machine, and about twice that on a busy one.
set(KELVANE_FUZZ_SOAK_RUNS 1000000 CACHE STRING "Inputs each libFuzzer program tries in its soak run")
set(KELVANE_FUZZ_SOAK_JOBS 8 CACHE STRING "Processes each libFuzzer program's soak run keeps busy at once")
if(KELVANE_FUZZ)
  add_custom_target(kelvane_fuzzers)
  foreach(target superblock bitmaps journal inode extents directory)
    set(program fuzz_engine_${target})
    add_executable(${program} ${KELVANE_FUZZ_DIR}/fuzz_main.cpp)
    target_compile_definitions(${program} PRIVATE KELVANE_FUZZ_TARGET="${target}")
    target_link_libraries(${program} PRIVATE kelvane_engine_fuzzing)
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kelvane_fuzzers ${program})
    add_test(NAME ${program}
      COMMAND ${KELVANE_FUZZ_DIR}/run_fuzzer.sh $<TARGET_FILE:${program}> ${target} ${KELVANE_FUZZ_DIR}
              ${CMAKE_CURRENT_BINARY_DIR}/fuzz-scratch/${target} ${CMAKE_CURRENT_BINARY_DIR}/fuzz-findings
              ${KELVANE_FUZZ_RUNS})
    set_tests_properties(${program} PROPERTIES LABELS "fuzz;libfuzzer" TIMEOUT 900)
    # The long run, left out of the default test command (label "soak").
    add_test(NAME ${program}_soak
      COMMAND ${KELVANE_FUZZ_DIR}/run_fuzzer.sh $<TARGET_FILE:${program}> ${target} ${KELVANE_FUZZ_DIR}
              ${CMAKE_CURRENT_BINARY_DIR}/fuzz-scratch/${target}-soak ${CMAKE_CURRENT_BINARY_DIR}/fuzz-findings
              ${KELVANE_FUZZ_SOAK_RUNS} ${KELVANE_FUZZ_SOAK_JOBS})
    set_tests_properties(${program}_soak PROPERTIES LABELS "fuzz;libfuzzer;soak" TIMEOUT 14400
                                                    PROCESSORS ${KELVANE_FUZZ_SOAK_JOBS})
  endforeach()
endif()
