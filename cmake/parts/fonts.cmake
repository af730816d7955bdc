# ROM fonts of the emulated adapter: tools/font_convert copies the 8x16, 8x14
# and 8x8 character tables out of a VGA BIOS image of the Debian package seabios
# into a table source compiled into zc_platform, with the 19 8x16 glyphs that
# image re-draws taken from the IBM VGA pixel font of the Debian package
# fonts-pc. No font data is kept in the repository.

set(ZC_VGA_ROM "/usr/share/seabios/vgabios-isavga.bin"
    CACHE FILEPATH "VGA BIOS image holding the ROM character tables (Debian package seabios)")
if(NOT EXISTS ${ZC_VGA_ROM})
  message(FATAL_ERROR "VGA BIOS image ${ZC_VGA_ROM} not found: its ROM fonts are the adapter's. "
                      "Install the Debian package 'seabios' (apt-get install seabios) "
                      "or set ZC_VGA_ROM to another VGA BIOS image.")
endif()
set(ZC_IBM_VGA_FONT "/usr/share/fonts/pc/Px_IBM_VGA8.ttf"
    CACHE FILEPATH "IBM VGA 8x16 pixel font giving the glyphs the BIOS image re-draws (fonts-pc)")
if(NOT EXISTS ${ZC_IBM_VGA_FONT})
  message(FATAL_ERROR "Pixel font ${ZC_IBM_VGA_FONT} not found: 19 of the ROM's 8x16 glyphs come "
                      "from it. Install the Debian package 'fonts-pc' (apt-get install fonts-pc) "
                      "or set ZC_IBM_VGA_FONT.")
endif()
find_package(Freetype REQUIRED)
# Tests compare what the adapter shows with the tables of the same image.
add_compile_definitions(ZC_VGA_ROM="${ZC_VGA_ROM}")

# The converter runs on the build machine: build it without the sanitizers
# or fuzzer instrumentation the other targets may carry.
add_executable(font_convert tools/font_convert.cpp src/platform/fonts/cp437.cpp)
target_include_directories(font_convert PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(font_convert PRIVATE Freetype::Freetype)
set_target_properties(font_convert PROPERTIES COMPILE_OPTIONS "-O2;-Wall;-Wextra" LINK_OPTIONS "")

set(ZC_FONT_TABLES ${CMAKE_BINARY_DIR}/generated/rom_fonts_data.cpp)
add_custom_command(
  OUTPUT ${ZC_FONT_TABLES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND font_convert ${ZC_FONT_TABLES} ${ZC_VGA_ROM} --ibm-glyphs ${ZC_IBM_VGA_FONT}
          kRomFont8x16 16 kRomFont8x14 14 kRomFont8x8 8
  DEPENDS font_convert ${ZC_VGA_ROM} ${ZC_IBM_VGA_FONT}
  COMMENT "Copying the ROM fonts out of the VGA BIOS image"
  VERBATIM)
target_sources(zc_platform PRIVATE ${ZC_FONT_TABLES})
