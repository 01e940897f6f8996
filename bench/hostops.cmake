add_executable(hostops_bench ${CMAKE_CURRENT_SOURCE_DIR}/hostops_bench.cpp)
target_link_libraries(hostops_bench PRIVATE kelvane_fileman)
