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

# The same rule for the libraries: the front ends link the platform, never the
# program; only the binary, the tests and the benchmarks join the two.
function(zc_check_front_end_links)
  get_property(modules GLOBAL PROPERTY ZC_PROGRAM_MODULE_TARGETS)
  foreach(target zc_frontend zc_window zirconia_window)
    if(TARGET ${target})
      get_target_property(links ${target} LINK_LIBRARIES)
      foreach(forbidden zc_program zc_testprograms ${modules})
        if(forbidden IN_LIST links)
          message(FATAL_ERROR "${target} links ${forbidden}: front ends depend on the platform only "
                              "(docs/architecture.md); join them in src/main.cpp instead")
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL zc_check_front_end_links)
