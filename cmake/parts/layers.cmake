# The layer check: tests/layers/check_layers.py fails when a file under src/
# includes across a layer it must not (docs/architecture.md), and checks
# itself on a small tree of its own first.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(ZC_TESTS AND BUILD_TESTING AND Python3_Interpreter_FOUND)
  add_test(NAME layers_check_rules
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/layers/check_layers.py --self-test)
  add_test(NAME layers_includes
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/layers/check_layers.py
                   ${CMAKE_SOURCE_DIR}/src)
endif()
