# The benchmarks that spawn the binary itself (start-up, batch render) are
# told where it is. Their targets are made after this file is read, so this
# is deferred to the end of the directory.
function(zc_point_benches_at_binary)
  foreach(bench bench_startup bench_render_batch)
    if(TARGET ${bench})
      target_compile_definitions(${bench} PRIVATE ZC_BINARY="$<TARGET_FILE:zirconia>")
      add_dependencies(${bench} zirconia)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL zc_point_benches_at_binary)
