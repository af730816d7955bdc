# The program modules this one uses; the layer check holds the list to its includes.
zc_program_module(images USES ansi bytes graphics textscreen view xms)
# The pure computation libraries its decoders call (no host I/O of theirs is used).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
target_link_libraries(zc_images PRIVATE PNG::PNG JPEG::JPEG)
