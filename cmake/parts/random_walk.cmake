# A seeded random walk of 5,000 keys through every screen must end with exit
# 0 (scripts/random-walk.py; the 100,000-key walk is run by hand or by
# scripts/fuzz.sh, under the sanitizers).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(ZC_TESTS AND BUILD_TESTING AND Python3_Interpreter_FOUND)
  add_test(NAME random_walk
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/random-walk.py --seed 1
                   --keys 5000 --binary $<TARGET_FILE:zirconia> ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(random_walk PROPERTIES TIMEOUT 240)
endif()
