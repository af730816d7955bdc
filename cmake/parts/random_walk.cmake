# A seeded random walk through every screen must end with exit 0
# (scripts/random-walk.py): 5,000 keys, 1,000 under the sanitizers, where
# every poll of the adapter costs many times more; scripts/test.sh runs the
# 100,000-key walk.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(ZC_TESTS AND BUILD_TESTING AND Python3_Interpreter_FOUND)
  if(ZC_SANITIZE)
    set(ZC_WALK_KEYS 1000)
  else()
    set(ZC_WALK_KEYS 5000)
  endif()
  add_test(NAME random_walk
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/random-walk.py --seed 1
                   --keys ${ZC_WALK_KEYS} --binary $<TARGET_FILE:zirconia> ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(random_walk PROPERTIES TIMEOUT 600)
endif()
