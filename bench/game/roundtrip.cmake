# Memory over a thousand round trips lobby → treatment → completion → lobby (`roundtrip_bench [N]`).
add_executable(roundtrip_bench ${CMAKE_CURRENT_LIST_DIR}/roundtrip_bench.cpp)
target_link_libraries(roundtrip_bench PRIVATE hospital_harness hospital_warnings)
target_compile_definitions(roundtrip_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
