# hospital_add_test(NAME LABELS <unit|render|play|thread>... SOURCES ... LIBS ...)
# One CTest entry per test executable; labels select the groups (ctest -L thread). The target
# `thread_tests` builds just the thread-labelled executables (the TSan tree needs no more).
add_custom_target(thread_tests)
function(hospital_add_test name)
  cmake_parse_arguments(T "" "" "LABELS;SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main hospital_warnings)
  target_compile_definitions(${name} PRIVATE
    HOSPITAL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HOSPITAL_ASSET_ROOT="${HOSPITAL_ASSET_ROOT}")
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;HOME=${CMAKE_BINARY_DIR}/test-home;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-home/data")
  if("thread" IN_LIST T_LABELS)
    add_dependencies(thread_tests ${name})
    # A hang among threads fails fast instead of eating the run's time.
    set_tests_properties(${name} PROPERTIES TIMEOUT 180)
  endif()
endfunction()
