#!/usr/bin/env bash
# Builds the Debian package: a release build of the viewer in build-deb/
# (no tests, benchmarks or sanitizers), then cpack. Prints the package's
# path; install it from the source tree with
# `sudo apt install ./build-deb/zirconia_*.deb`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-deb"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZC_WINDOW=ON -DZC_TESTS=OFF \
  -DZC_BENCH=OFF >/dev/null
cmake --build "$build" --target viewer man_page
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zirconia_*.deb
