add_executable(crypto_bench ${CMAKE_CURRENT_SOURCE_DIR}/crypto_bench.cpp)
target_link_libraries(crypto_bench PRIVATE kelvane_engine)
