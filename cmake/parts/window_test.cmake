# The real-window test: tests/window/window_test.sh starts its own Xvfb with
# a window manager, drives the window front end with X key events and
# compares its screen with headless shots. It skips (77) where Xvfb,
# openbox, xdotool, xwd, ImageMagick or the window front end are missing.
if(ZC_TESTS AND BUILD_TESTING)
  add_test(NAME window_real_x
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/window/window_test.sh $<TARGET_FILE:zirconia>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(window_real_x PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 150)
endif()

# The window's scaling arithmetic has no SDL in it: its unit tests build it on their own,
# in builds without the window front end too (the placement lives in zc_frontend).
function(zc_add_window_geometry_to_tests)
  if(TARGET tests_window)
    target_sources(tests_window PRIVATE ${CMAKE_SOURCE_DIR}/src/frontend/window/picture_scaler.cpp)
  endif()
endfunction()
cmake_language(DEFER CALL zc_add_window_geometry_to_tests)
