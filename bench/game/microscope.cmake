# The microscope scene of the blood sample: one frame with its three render-texture visits.
add_executable(microscope_bench ${CMAKE_CURRENT_LIST_DIR}/microscope_bench.cpp)
target_link_libraries(microscope_bench PRIVATE hospital_game benchmark::benchmark benchmark::benchmark_main
  PkgConfig::GLESV2 hospital_warnings)
target_compile_definitions(microscope_bench PRIVATE HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
