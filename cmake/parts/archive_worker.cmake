# The archive worker (zirconia-archive): the helper process in which
# libarchive reads archives for the emulated DOS, found beside the binary
# or in the window module's directory. It is built without the sanitizers
# or fuzzer instrumentation of the other targets: it bounds its own address
# space, which the sanitizers' shadow memory cannot live in, and a fault of
# the library inside it is contained there rather than reported as ours.
add_executable(zirconia_archive
  src/platform/dos/archive_worker_main.cpp
  src/platform/dos/archive_worker.cpp
  src/platform/dos/archive_channel.cpp
  src/platform/dos/archive_library.cpp)
set_target_properties(zirconia_archive PROPERTIES
  OUTPUT_NAME "zirconia-archive"
  RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}"
  COMPILE_OPTIONS "-O2;-g;-Wall;-Wextra"
  LINK_OPTIONS "")
target_include_directories(zirconia_archive PRIVATE ${CMAKE_SOURCE_DIR}/src ${LibArchive_INCLUDE_DIRS})
target_link_libraries(zirconia_archive PRIVATE ${CMAKE_DL_LIBS})
install(TARGETS zirconia_archive RUNTIME DESTINATION ${ZC_WINDOW_MODULE_DIR})

target_compile_definitions(zc_platform PRIVATE
  ZC_ARCHIVE_HELPER_NAME="zirconia-archive"
  ZC_ARCHIVE_HELPER_RELATIVE_DIR="${ZC_WINDOW_MODULE_RELATIVE_DIR}")
# Everything that may enter an archive needs the helper built.
add_dependencies(zc_platform zirconia_archive)
