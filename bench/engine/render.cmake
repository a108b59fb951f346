# Sprite drawing: our renderer against SDL2's own GLES2 renderer (included from CMakeLists.txt here).
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE engine benchmark::benchmark PkgConfig::SDL2 PkgConfig::GLESV2
  hospital_warnings)
