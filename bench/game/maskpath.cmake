# The mask path rule of the path games: its worst step.
add_executable(maskpath_bench ${CMAKE_CURRENT_LIST_DIR}/maskpath_bench.cpp)
target_link_libraries(maskpath_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
