# Checks the committed sample gallery: it must be exactly what
# tools/make_samples.py draws, and decoders of other projects (ImageMagick,
# netpbm) must read every picture to the colours drawn. Skipped when Python
# or those tools are missing.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(ZC_TESTS AND BUILD_TESTING AND Python3_Interpreter_FOUND)
  add_test(NAME samples_gallery
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_samples.py --check
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(samples_gallery PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
