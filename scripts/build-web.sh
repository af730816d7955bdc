#!/usr/bin/env bash
# Builds the viewer for the browser into build-web/: index.html, page.js,
# zirconia.js and zirconia.wasm. Needs Debian's emscripten (and node-acorn
# for its optimizer). The converters that make the font tables and the
# built-in screens run natively, so they are built first in
# build-web/native.
#   scripts/build-web.sh            build (exit 77 when emscripten is missing)
#   ZC_WEB_ARCHIVES=off scripts/build-web.sh   without archives (no sources fetched)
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

# --- libarchive and its codecs, from Debian's source packages ---------------
# The page reads archives with the same libarchive as the native build,
# compiled for the browser with zlib, bzip2 and liblzma (xz): ZIP, 7z, RAR,
# LHA, CAB and tar with gzip, bzip2 and xz. The sources come from the Debian
# archive (apt-get source, with a private source list so the system's apt
# configuration is untouched) and are unpacked with Debian's patches.
# ZC_WEB_ARCHIVES=off builds the page without archive support.
fetch_sources() {
  local sources="$1"
  shift
  local lists="$sources/apt-lists"
  mkdir -p "$lists/partial"
  local list="$sources/deb-src.list"
  local suite
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "$(grep -hsE "^URIs:" /etc/apt/sources.list.d/*.sources | awk "{print \$2}" | head -n 1) $suite main" >"$list"
  local apt=(apt-get -q -o Dir::Etc::SourceList="$list" -o Dir::Etc::SourceParts=/dev/null
    -o Dir::State::Lists="$lists" -o APT::Sandbox::User=root)
  if ! ls "$lists"/*Sources* >/dev/null 2>&1; then "${apt[@]}" update >/dev/null; fi
  for package in "$@"; do
    if ! ls "$sources/${package}"_*.dsc >/dev/null 2>&1; then
      (cd "$sources" && "${apt[@]}" source --download-only "$package" >/dev/null)
    fi
    if [ ! -d "$sources/$package" ]; then
      (cd "$sources" && dpkg-source --no-check -x "$(ls "${package}"_*.dsc | head -1)" \
        "$package" >/dev/null)
    fi
  done
}

build_archive_library() {
  local sources="$out/sources"
  local prefix="$out/archive-prefix"
  if [ -f "$prefix/lib/libarchive.a" ]; then return 0; fi
  fetch_sources "$sources" zlib bzip2 xz-utils libarchive
  mkdir -p "$prefix/lib" "$prefix/include"
  local flags="-O2"

  echo "== zlib"
  (cd "$sources/zlib" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" \
    >/dev/null && emmake make -j "$jobs" libz.a >/dev/null && cp libz.a "$prefix/lib/" &&
    cp zlib.h zconf.h "$prefix/include/")

  echo "== bzip2"
  (cd "$sources/bzip2" && for c in blocksort huffman crctable randtable compress decompress bzlib; do
    emcc $flags -D_FILE_OFFSET_BITS=64 -c "$c.c" -o "$c.o"
  done && emar rcs "$prefix/lib/libbz2.a" blocksort.o huffman.o crctable.o randtable.o \
    compress.o decompress.o bzlib.o && cp bzlib.h "$prefix/include/")

  echo "== liblzma"
  (cd "$sources/xz-utils" && CFLAGS="$flags" emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$prefix" \
    --enable-static --disable-shared --disable-threads --disable-assembler --disable-xz --disable-xzdec \
    --disable-lzmadec --disable-lzmainfo --disable-scripts --disable-doc --disable-nls \
    >/dev/null && emmake make -j "$jobs" -C src/liblzma >/dev/null &&
    emmake make -C src/liblzma install >/dev/null)

  echo "== libarchive"
  # Its static library is named apart from the shared one, which emscripten
  # also builds as a static library.
  sed -i 's/PROPERTIES OUTPUT_NAME archive)/PROPERTIES OUTPUT_NAME archive_static)/' \
    "$sources/libarchive/libarchive/CMakeLists.txt"
  emcmake cmake -S "$sources/libarchive" -B "$sources/libarchive-build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="$flags" \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
    -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_LibGCC=OFF -DENABLE_WERROR=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
    -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
    -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$sources/libarchive-build" -j "$jobs" --target archive_static >/dev/null
  cp "$sources/libarchive-build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
  cp "$sources/libarchive/libarchive/archive.h" "$sources/libarchive/libarchive/archive_entry.h" \
    "$prefix/include/"
}

archive_options=()
if [ "${ZC_WEB_ARCHIVES:-on}" = off ]; then
  headers="$out/archive-headers"
  mkdir -p "$headers"
  cp /usr/include/archive.h /usr/include/archive_entry.h "$headers/"
  archive_options=(-DZC_ARCHIVE_HEADERS="$headers" -DZC_LIBARCHIVE_PREFIX=)
else
  build_archive_library
  archive_options=(-DZC_LIBARCHIVE_PREFIX="$out/archive-prefix")
fi

echo "== browser build"
emcmake cmake -S "$root/src/frontend/browser" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZC_ROOT="$root" -DZC_GENERATED_DIR="$generated" "${archive_options[@]}" >/dev/null
cmake --build "$out" -j "$jobs"
echo "build-web: $out/index.html"
