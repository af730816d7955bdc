#!/usr/bin/env bash
# Runs clang-tidy (the naming rules of .clang-tidy) over the project's own
# sources in parallel and fails on any finding. Reads the compilation
# databases of the normal build (src/, tests/, bench/, tools/) and, when it
# is there, of the fuzz build (fuzz/): BUILD_DIR and FUZZ_BUILD_DIR name
# them, default build/ and build-fuzz/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
fuzz_build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${JOBS:-$(nproc)}"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: no $build/compile_commands.json; configure the build first" >&2
  exit 1
fi

# run_tidy BUILD_DIR FILE_REGEX: appends clang-tidy's output to the log.
status=0
run_tidy() {
  run-clang-tidy -quiet -j "$jobs" -p "$1" "$2" >>"$log" 2>&1 || status=1
}
run_tidy "$build" "^$root/(src|tests|bench|tools)/"
if [ -f "$fuzz_build/compile_commands.json" ]; then
  run_tidy "$fuzz_build" "^$root/fuzz/"
else
  echo "-- tidy: no fuzz build at $fuzz_build; fuzz/ not checked"
fi

# run-clang-tidy colours its output; the colour codes go before matching.
findings="$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E ': (warning|error): ' | sort -u || true)"
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  if [ -n "$findings" ]; then echo "$findings" >&2; else cat "$log" >&2; fi
  echo "FAILED: clang-tidy found $(printf '%s\n' "$findings" | grep -c . || true) naming problems" >&2
  exit 1
fi
echo "-- tidy: clean"
