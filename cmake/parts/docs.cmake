# The manual page check: every option `zirconia --help` lists and every key
# the help screen lists must be in docs/zirconia.1 (tests/docs/check_man_page.py).
find_package(Python3 COMPONENTS Interpreter QUIET)
if(ZC_TESTS AND BUILD_TESTING AND Python3_Interpreter_FOUND)
  add_test(NAME docs_man_page
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/docs/check_man_page.py
                   $<TARGET_FILE:zirconia> ${CMAKE_SOURCE_DIR}/docs/zirconia.1
                   ${CMAKE_SOURCE_DIR}/src/shell/art/help_screen.txt)
endif()
