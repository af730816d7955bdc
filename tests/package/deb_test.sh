#!/usr/bin/env bash
# The Debian package, made by cpack from this build tree: it holds the
# binary, the window module, the manual page, the desktop entry and its
# icon and the sample gallery; it depends on the libraries the binary and module link; and, unpacked
# anywhere, its binary runs headless and finds its window module relative to
# itself.
#
#   deb_test.sh BUILD_DIR GALLERY_DIR
#
# Exit 0 when every check passes, 1 when one fails, 77 when cpack or
# dpkg-deb is missing.
set -u

build=${1:?usage: deb_test.sh BUILD_DIR GALLERY_DIR}
gallery=${2:?usage: deb_test.sh BUILD_DIR GALLERY_DIR}
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "SKIP: $tool is not installed"
    exit 77
  }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zc-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else
    echo "not ok - $what"
    failures=$((failures + 1))
  fi
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || {
  echo "not ok - cpack made no package:"
  tail -20 "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/out/zirconia_*.deb 2>/dev/null | head -n 1)
check "cpack made $(basename "${deb:-no package}")" test -n "$deb"
[ -n "$deb" ] || exit 1

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$work/contents"
for file in /usr/bin/zirconia /usr/lib/zirconia/zirconia-window.so /usr/lib/zirconia/zirconia-archive \
  /usr/share/man/man1/zirconia.1.gz \
  /usr/share/applications/zirconia.desktop /usr/share/icons/hicolor/scalable/apps/zirconia.svg \
  /usr/share/zirconia/samples/TOWER.ANS /usr/share/zirconia/samples/MORE/NIGHT.ANS; do
  check "the package holds $file" grep -qx "$file" "$work/contents"
done
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 libsdl2-2.0-0 libarchive13; do
  check "it depends on $library ($depends)" grep -q "$library" <<<"$depends"
done
check "the desktop entry starts zirconia" \
  sh -c "dpkg-deb --fsys-tarfile '$deb' | tar -xOf - ./usr/share/applications/zirconia.desktop | grep -qx 'Exec=zirconia %f'"

dpkg-deb -x "$deb" "$work/root"
bin="$work/root/usr/bin/zirconia"
"$bin" --headless --keys "idle dump:$work/dump.txt Esc" "$gallery" 2>"$work/headless.err"
code=$?
check "the unpacked binary runs headless to the list and out (exit $code)" \
  sh -c "[ $code -eq 0 ] && grep -q ZiRCoNiA '$work/dump.txt'"
check "the packaged gallery is the source tree's" diff -r "$gallery" "$work/root/usr/share/zirconia/samples"
# Archives are read by the helper beside the window module.
mkdir -p "$work/pack"
python3 -c "import zipfile; zipfile.ZipFile('$work/pack/a.zip', 'w').writestr('inside.ans', 'x')"
"$bin" --headless --keys "idle Down Enter idle dump:$work/pack.txt Esc Esc" "$work/pack" 2>"$work/pack.err"
check "the unpacked binary lists an archive through its helper in ../lib/zirconia" \
  grep -q INSIDE.ANS "$work/pack.txt"
# No X server at the display named: the module must load (its message, not
# the loader's) and then refuse.
dead=97
while [ -e "/tmp/.X11-unix/X$dead" ]; do dead=$((dead + 1)); done
DISPLAY=":$dead" XDG_CONFIG_HOME="$work/config" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$bin" "$gallery" 2>"$work/window.err"
code=$?
check "the unpacked binary loads its window module from ../lib/zirconia (exit $code: $(cat "$work/window.err"))" \
  sh -c "[ $code -eq 1 ] && grep -q 'no display available' '$work/window.err'"
if command -v man >/dev/null 2>&1; then
  man --warnings -l "$work/root/usr/share/man/man1/zirconia.1.gz" >/dev/null 2>"$work/man.err"
  check "the manual page formats without warnings" test ! -s "$work/man.err"
fi

[ "$failures" -eq 0 ]
