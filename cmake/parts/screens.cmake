# The built-in text screens: tools/crunch_screen turns the art sources in
# src/shell/art into crunched images compiled into the shell module.
add_executable(crunch_screen tools/crunch_screen/crunch_screen.cpp)

set(ZC_SCREEN_ART
  ${CMAKE_SOURCE_DIR}/src/shell/art/main_screen.txt
  ${CMAKE_SOURCE_DIR}/src/shell/art/help_screen.txt)
set(ZC_SCREEN_SOURCE ${CMAKE_BINARY_DIR}/generated/screens_data.cpp)

add_custom_command(
  OUTPUT ${ZC_SCREEN_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND crunch_screen ${ZC_SCREEN_SOURCE}
          MainScreen=${CMAKE_SOURCE_DIR}/src/shell/art/main_screen.txt
          HelpScreen=${CMAKE_SOURCE_DIR}/src/shell/art/help_screen.txt
  DEPENDS crunch_screen ${ZC_SCREEN_ART}
  COMMENT "Crunching the built-in text screens"
  VERBATIM)
target_sources(zc_shell PRIVATE ${ZC_SCREEN_SOURCE})
