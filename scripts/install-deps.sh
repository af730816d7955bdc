#!/usr/bin/env bash
# Installs the Debian packages ZiRCoNiA needs to build, run and test, when
# any of them is missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  clang-tidy  # the naming check of the test command (scripts/tidy.sh)
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libpng-dev zlib1g-dev
  libjpeg62-turbo-dev   # JPEG decoding in the picture viewer
  libjpeg-turbo-progs   # test tool: djpeg and cjpeg, the reference decodes
  seabios  # its VGA BIOS image holds the ROM fonts the build copies
  fonts-pc libfreetype-dev  # the IBM VGA pixel font for 19 of those glyphs, and its rasteriser
  libgif-dev giflib-tools netpbm imagemagick
  libstb-dev  # stb_image: a peer decoder in the picture benchmark
  xvfb xdotool x11-apps python3
  openbox   # the window manager the real-window test runs the window under
  x11-utils # xwininfo and xprop: the window's place and frame in that test
  dpkg-dev  # dpkg-shlibdeps: the Debian package's Depends
  file      # cpack's test for which installed files are programs
  libarchive-dev  # archives shown as directories by the emulated DOS
  zip             # test tool: makes ZIP archives
  p7zip-full      # test tool: makes 7z and ZIP archives
  lhasa           # test tool: checks the LHA archives the tests write
  gcab            # test tool: makes CAB archives
  ansilove        # benchmark peer: the render benchmark compares its speed and pixels
  emscripten node-acorn  # the browser build (scripts/build-web.sh)
  chromium chromium-driver python3-selenium  # the browser test (tests/browser)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
