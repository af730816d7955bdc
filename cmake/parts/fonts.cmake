# ROM fonts of the emulated adapter: tools/font_convert turns the IBM VGA
# 8x16 and BIOS 8x8 pixel fonts of the Debian package fonts-pc into a table
# source compiled into zc_platform. No font data is kept in the repository.

set(ZC_FONT_DIR "/usr/share/fonts/pc" CACHE PATH "Where the fonts-pc pixel fonts are installed")
set(ZC_FONT_8X16 "${ZC_FONT_DIR}/Px_IBM_VGA8.ttf")
set(ZC_FONT_8X8 "${ZC_FONT_DIR}/Px_IBM_BIOS.ttf")
foreach(font ${ZC_FONT_8X16} ${ZC_FONT_8X8})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "ROM font source ${font} not found: install the Debian package "
                        "'fonts-pc' (apt-get install fonts-pc) or set ZC_FONT_DIR.")
  endif()
endforeach()

# The converter runs on the build machine: build it without the sanitizers
# or fuzzer instrumentation the other targets may carry.
add_executable(font_convert tools/font_convert.cpp src/platform/fonts/cp437.cpp)
target_include_directories(font_convert PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(font_convert PROPERTIES COMPILE_OPTIONS "-O2;-Wall;-Wextra" LINK_OPTIONS "")

set(ZC_FONT_TABLES ${CMAKE_BINARY_DIR}/generated/rom_fonts_data.cpp)
add_custom_command(
  OUTPUT ${ZC_FONT_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND font_convert ${ZC_FONT_TABLES} kRomFont8x16 16 ${ZC_FONT_8X16} kRomFont8x8 8 ${ZC_FONT_8X8}
  DEPENDS font_convert ${ZC_FONT_8X16} ${ZC_FONT_8X8}
  COMMENT "Converting the ROM fonts"
  VERBATIM)
target_sources(zc_platform PRIVATE ${ZC_FONT_TABLES})
