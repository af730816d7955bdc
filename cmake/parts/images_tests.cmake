# giflib for the picture decoders' tests and benchmark only: its decoder is
# the reference our GIF rows are compared with, and its encoder makes test
# pictures. The program itself never links it. The test and benchmark
# targets are made after this file is read, so the linking is deferred to
# the end of the directory.
find_path(ZC_GIFLIB_INCLUDE gif_lib.h)
find_library(ZC_GIFLIB_LIBRARY gif)

function(zc_link_giflib_to_image_targets)
  foreach(target tests_images bench_decoders)
    if(TARGET ${target})
      if(ZC_GIFLIB_INCLUDE AND ZC_GIFLIB_LIBRARY)
        target_include_directories(${target} PRIVATE ${ZC_GIFLIB_INCLUDE})
        target_link_libraries(${target} PRIVATE ${ZC_GIFLIB_LIBRARY})
        target_compile_definitions(${target} PRIVATE ZC_HAVE_GIFLIB=1)
      else()
        target_compile_definitions(${target} PRIVATE ZC_HAVE_GIFLIB=0)
      endif()
    endif()
  endforeach()
endfunction()

# stb_image, a second peer decoder for the benchmark only.
find_path(ZC_STB_INCLUDE stb_image.h PATH_SUFFIXES stb)
find_library(ZC_STB_LIBRARY stb)

function(zc_link_stb_to_bench)
  if(TARGET bench_decoders)
    if(ZC_STB_INCLUDE AND ZC_STB_LIBRARY)
      target_include_directories(bench_decoders PRIVATE ${ZC_STB_INCLUDE})
      target_link_libraries(bench_decoders PRIVATE ${ZC_STB_LIBRARY})
      target_compile_definitions(bench_decoders PRIVATE ZC_HAVE_STB=1)
    else()
      target_compile_definitions(bench_decoders PRIVATE ZC_HAVE_STB=0)
    endif()
  endif()
endfunction()

cmake_language(DEFER CALL zc_link_giflib_to_image_targets)
cmake_language(DEFER CALL zc_link_stb_to_bench)
