# The render benchmark spawns the binary, as the start-up benchmark does;
# deferred to the end of the directory, where both targets exist.
function(zc_point_render_bench_at_binary)
  if(TARGET bench_render_batch)
    target_compile_definitions(bench_render_batch PRIVATE ZC_BINARY="$<TARGET_FILE:zirconia>")
    add_dependencies(bench_render_batch zirconia)
  endif()
endfunction()
cmake_language(DEFER CALL zc_point_render_bench_at_binary)
