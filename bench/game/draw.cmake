# Pen stamps into a canvas, one by one and batched.
add_executable(draw_bench ${CMAKE_CURRENT_LIST_DIR}/draw_bench.cpp)
target_link_libraries(draw_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
target_compile_definitions(draw_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
