#!/usr/bin/env bash
# Makes the README's screenshots with the headless front end, from the
# bundled gallery. Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="${1:-$root/build}/zirconia"
out="$root/docs/screenshots"
mkdir -p "$out"
cd "$out"
"$bin" --headless --keys 'idle shot:selector.png F1 idle shot:help.png Esc idle Esc' "$root/samples"
"$bin" --headless --keys 'idle "WELCOME" Enter wait:60 shot:ansi.png Esc wait:40 Esc idle Esc' \
  "$root/samples"
"$bin" --headless --keys 'idle Alt-F2 "TOWER" Enter wait:60 hold:Down:40 wait:60 shot:ansi50.png Esc wait:40 idle Esc' \
  "$root/samples"
"$bin" --headless --keys 'idle "MANDEL" Enter wait:200 shot:picture.png Space idle Esc' "$root/samples"
ls -l "$out"
