# The frame budget of every real scene: game CPU a frame, draw calls, vertices, heap allocations.
add_executable(frame_budget_bench ${CMAKE_CURRENT_LIST_DIR}/frame_budget_bench.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp)
target_link_libraries(frame_budget_bench PRIVATE hospital_harness benchmark::benchmark benchmark::benchmark_main
  hospital_warnings)
target_compile_definitions(frame_budget_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
