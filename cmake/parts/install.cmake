# Installs the manual page beside the zirconia binary.
install(FILES ${CMAKE_SOURCE_DIR}/docs/zirconia.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
