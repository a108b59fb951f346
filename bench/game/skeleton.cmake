# The lobby's bird, many at once (included from CMakeLists.txt here).
add_executable(skeleton_bench ${CMAKE_CURRENT_LIST_DIR}/skeleton_bench.cpp)
target_link_libraries(skeleton_bench PRIVATE hospital_game benchmark::benchmark PkgConfig::GLESV2 hospital_warnings)
target_compile_definitions(skeleton_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
