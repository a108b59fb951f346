# The lobby at rest on each floor and scrolling through all six (included from CMakeLists.txt here).
add_executable(lobby_bench ${CMAKE_CURRENT_LIST_DIR}/lobby_bench.cpp)
target_link_libraries(lobby_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  PkgConfig::GLESV2 hospital_warnings)
target_compile_definitions(lobby_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
