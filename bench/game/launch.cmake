# Launch to an interactive lobby: fresh processes, wall time from process start (run by hand).
add_executable(launch_bench ${CMAKE_CURRENT_LIST_DIR}/launch_bench.cpp)
target_link_libraries(launch_bench PRIVATE hospital_harness hospital_warnings)
target_compile_definitions(launch_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
