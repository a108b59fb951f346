# Layout documents over the generated assets.
add_executable(layout_bench ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp)
target_link_libraries(layout_bench PRIVATE hospital_game engine benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
target_compile_definitions(layout_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")

# A large JSON layout built at once against preloaded on the worker, then built.
add_executable(preload_bench ${CMAKE_CURRENT_LIST_DIR}/preload_bench.cpp)
target_link_libraries(preload_bench PRIVATE hospital_harness benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
target_compile_definitions(preload_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
