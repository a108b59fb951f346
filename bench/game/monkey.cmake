# The soak: a million random-touch events on the headless runner, then back to the lobby and one round
# trip (`cmake --build build --target monkey_soak`). Not a test: it runs for a long time. SEED picks the
# run (cmake -DMONKEY_SOAK_SEED=N).
set(MONKEY_SOAK_SEED 1 CACHE STRING "The seed of the million-event random-touch soak")
add_custom_target(monkey_soak
  COMMAND ${CMAKE_COMMAND} -E env SDL_AUDIODRIVER=dummy
          $<TARGET_FILE:hospital> --headless --monkey 1000000 --seed ${MONKEY_SOAK_SEED} --draw-captured-only
  DEPENDS hospital
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "A million random-touch events (seed ${MONKEY_SOAK_SEED})"
  USES_TERMINAL VERBATIM)
