#!/usr/bin/env bash
# Builds the viewer for the browser into build-web/: index.html, page.js,
# zirconia.js and zirconia.wasm. Needs Debian's emscripten (and node-acorn
# for its optimizer). The converters that make the font tables and the
# built-in screens run natively, so they are built first in
# build-web/native.
#   scripts/build-web.sh            build (exit 77 when emscripten is missing)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-web"
jobs="${JOBS:-6}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

if ! command -v emcmake >/dev/null || ! command -v em++ >/dev/null; then
  echo "build-web: emscripten is not installed (apt-get install emscripten node-acorn)" >&2
  exit 77
fi

echo "== native converters"
cmake -S "$root" -B "$out/native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZC_WINDOW=OFF \
  -DZC_TESTS=OFF -DZC_BENCH=OFF >/dev/null
generated="$out/native/generated"
cmake --build "$out/native" -j "$jobs" --target font_convert crunch_screen \
  "$generated/rom_fonts_data.cpp" "$generated/screens_data.cpp" >/dev/null

headers="$out/archive-headers"
mkdir -p "$headers"
cp /usr/include/archive.h /usr/include/archive_entry.h "$headers/"

echo "== browser build"
emcmake cmake -S "$root/src/frontend/browser" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZC_ROOT="$root" -DZC_GENERATED_DIR="$generated" -DZC_ARCHIVE_HEADERS="$headers" >/dev/null
cmake --build "$out" -j "$jobs"
echo "build-web: $out/index.html"
