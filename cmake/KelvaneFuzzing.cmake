# kelvane_add_format_fuzzer(<name> SOURCE <target source> INPUTS <folder> LIBS ... LABELS ...)
# One fuzz target over a stored format: a regression test <name>_fuzz_regression_tests that runs
# the kept inputs of <folder> (corpus/<name>/ and regressions/<name>/) in every build, and, in the fuzz
# configuration, the libFuzzer program fuzz_<name>, run by run count like the engine's, and its
# long run fuzz_<name>_soak (label "soak").
set(KELVANE_FORMAT_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz_formats)

function(kelvane_add_format_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;INPUTS" "LIBS;LABELS" ${ARGN})
  set(library kelvane_${name}_fuzzing)
  add_library(${library} STATIC ${ARG_SOURCE} ${KELVANE_FORMAT_FUZZ_DIR}/format_fuzz.cpp)
  target_include_directories(${library} PUBLIC ${KELVANE_FORMAT_FUZZ_DIR} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC ${ARG_LIBS})

  kelvane_add_test(${name}_fuzz_regression_tests
    SOURCES ${KELVANE_FORMAT_FUZZ_DIR}/format_fuzz_regression_test.cpp
    LIBS ${library}
    LABELS "${ARG_LABELS};fuzz")
  target_compile_definitions(${name}_fuzz_regression_tests PRIVATE KELVANE_FUZZ_INPUTS="${ARG_INPUTS}"
                                                             KELVANE_FUZZ_TARGET="${name}")

  if(KELVANE_FUZZ)
    set(program fuzz_${name})
    add_executable(${program} ${KELVANE_FORMAT_FUZZ_DIR}/format_fuzz_main.cpp)
    target_link_libraries(${program} PRIVATE ${library})
    target_link_options(${program} PRIVATE -fsanitize=fuzzer)
    add_dependencies(kelvane_fuzzers ${program})
    add_test(NAME ${program}
      COMMAND ${PROJECT_SOURCE_DIR}/tests/engine/fuzz/run_fuzzer.sh $<TARGET_FILE:${program}> ${name} ${ARG_INPUTS}
              ${CMAKE_BINARY_DIR}/tests/fuzz-scratch/${name} ${CMAKE_BINARY_DIR}/tests/fuzz-findings ${KELVANE_FUZZ_RUNS})
    set_tests_properties(${program} PROPERTIES LABELS "fuzz;libfuzzer" TIMEOUT 900)
    add_test(NAME ${program}_soak
      COMMAND ${PROJECT_SOURCE_DIR}/tests/engine/fuzz/run_fuzzer.sh $<TARGET_FILE:${program}> ${name} ${ARG_INPUTS}
              ${CMAKE_BINARY_DIR}/tests/fuzz-scratch/${name}-soak ${CMAKE_BINARY_DIR}/tests/fuzz-findings
              ${KELVANE_FUZZ_SOAK_RUNS})
    set_tests_properties(${program}_soak PROPERTIES LABELS "fuzz;libfuzzer;soak" TIMEOUT 14400)
  endif()
endfunction()
