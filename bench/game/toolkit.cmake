# The toolkit's touch walk over a large layer.
add_executable(toolkit_bench ${CMAKE_CURRENT_LIST_DIR}/toolkit_bench.cpp)
target_link_libraries(toolkit_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
