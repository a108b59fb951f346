# Screen capture of a scene into a kept image.
add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
target_link_libraries(capture_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
