add_executable(efs_bench ${CMAKE_CURRENT_SOURCE_DIR}/efs_bench.cpp)
target_link_libraries(efs_bench PRIVATE kelvane_engine kelvane_bench_support)
