# The start-up benchmark spawns the binary itself. Its target is made after
# this file is read, so this is deferred to the end of the directory.
function(zc_point_startup_bench_at_binary)
  if(TARGET bench_startup)
    target_compile_definitions(bench_startup PRIVATE ZC_BINARY="$<TARGET_FILE:zirconia>")
    add_dependencies(bench_startup zirconia)
  endif()
endfunction()
cmake_language(DEFER CALL zc_point_startup_bench_at_binary)
