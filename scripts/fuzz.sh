#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS seconds
# (default 20) from its seed corpus. A crash fails the run and leaves the
# input in build-fuzz/crashes/ to be kept as a test fixture.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZC_FUZZ=ON -DZC_TESTS=OFF -DZC_BENCH=OFF -DZC_WINDOW=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
mkdir -p "$build/crashes"
shopt -s nullglob
for target in "$build"/fuzz_*; do
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/corpus/${name#fuzz_}"
  echo "-- $name for ${seconds}s"
  args=("$corpus")
  if [ -d "$seeds" ]; then args+=("$seeds"); fi
  # Real files made by others, beside the project, seed the decoders too.
  shared="$root/../shared/testdata"
  case "$name" in
    fuzz_gif | fuzz_pcx | fuzz_bmp) extra="$shared/images/${name#fuzz_}" ;;
    fuzz_ansi | fuzz_sauce | fuzz_pcboard) extra="$shared/ansi" ;;
    *) extra="" ;;
  esac
  if [ -n "$extra" ] && [ -d "$extra" ]; then
    while IFS= read -r -d '' dir; do args+=("$dir"); done < <(find "$extra" -type d -print0)
  fi
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
    -artifact_prefix="$build/crashes/$name-" -print_final_stats=0 "${args[@]}" 2>&1 | tail -n 3
done
