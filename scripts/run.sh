#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on the bundled
# gallery (or on the directory given as the first argument).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZC_WINDOW=ON >/dev/null
cmake --build "$root/build" --target viewer
if [ $# -eq 0 ]; then set -- "$root/samples"; fi
exec "$root/build/zirconia" "$@"
