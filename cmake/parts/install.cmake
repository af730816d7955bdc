# What `cmake --install` puts in place, and the Debian package made from it
# (`cpack -G DEB` in the build tree, or scripts/make-deb.sh): the binary,
# its window module (ZC_WINDOW_MODULE_DIR, found relative to the binary),
# the manual page, a desktop entry and its icon, and the sample gallery.

# The manual page, compressed as Debian installs manual pages.
find_program(ZC_GZIP gzip REQUIRED)
set(ZC_MAN_PAGE_GZ ${CMAKE_BINARY_DIR}/zirconia.1.gz)
add_custom_command(
  OUTPUT ${ZC_MAN_PAGE_GZ}
  COMMAND ${ZC_GZIP} -9 -n -c ${CMAKE_SOURCE_DIR}/docs/zirconia.1 > ${ZC_MAN_PAGE_GZ}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/zirconia.1
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${ZC_MAN_PAGE_GZ})
install(FILES ${ZC_MAN_PAGE_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/zirconia.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/zirconia.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sample gallery, which the manual page's examples open.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zirconia/samples)

# The Debian package. Its Depends come from dpkg-shlibdeps on the installed
# binary and module (libc6, libstdc++6, libpng16-16, libsdl2-2.0-0 ...), plus
# libarchive13, which the binary opens with the dynamic loader when it first
# reads an archive and so no longer links; 3.4.0 brought the newest function
# it calls (the RAR 5 reader).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zirconia)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZiRCoNiA developers <zirconia@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for ANSI text art and 256-colour pictures")
set(CPACK_PACKAGE_DESCRIPTION
    "ZiRCoNiA shows text-mode art (ANSI in CP437, with SAUCE titles) in a smooth\nscrolling viewer, and GIF, PCX and BMP pictures in 256 colours, on a small\nemulated VGA PC: in a window, or headless with a key script and captures.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.4.0)")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
include(CPack)

# The package check: cpack in this tree, then the package's contents, its
# Depends and its unpacked binary (tests/package/deb_test.sh).
if(ZC_TESTS AND BUILD_TESTING AND ZC_HAVE_WINDOW)
  add_test(NAME package_deb
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb_test.sh ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL ON)
endif()
