# Mini-games played through the headless harness: the frame time while a child plays.
add_executable(minigame_bench ${CMAKE_CURRENT_LIST_DIR}/minigame_bench.cpp)
target_link_libraries(minigame_bench PRIVATE hospital_harness benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
target_compile_definitions(minigame_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
