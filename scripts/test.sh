#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: each fuzz
# target for a short bounded time, then the tests once in a normal build, the
# browser build with the page tested in headless chromium, the naming check
# (clang-tidy) on the sources of both builds, and the tests once
# more under AddressSanitizer + UndefinedBehaviorSanitizer. Every build tree
# is then checked for files it read from outside the repository that no
# installed Debian package owns (what a fresh machine would not have), when
# the checking tool is beside the project (../shared/tools). Last, a seeded
# random walk of 100,000 keys through every screen on the sanitizer build
# (WALK_SEED, default 1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${JOBS:-$(nproc)}"
export JOBS="$jobs"
"$root/scripts/install-deps.sh"

unpackaged="$root/../shared/tools/unpackaged-inputs"
# check_inputs BUILD_DIR: fails the run when the build read an unpackaged file.
check_inputs() {
  if [ ! -x "$unpackaged" ]; then
    echo "-- skipping the unpackaged-inputs check of $(basename "$1"): no $unpackaged"
    return 0
  fi
  echo "-- unpackaged-inputs $(basename "$1")"
  if ! (cd "$root" && "$unpackaged" "$1"); then
    echo "FAILED: $(basename "$1") read files that no installed Debian package provides" >&2
    exit 1
  fi
}

echo "== fuzz targets (libFuzzer, bounded)"
"$root/scripts/fuzz.sh" 20
check_inputs "$root/build-fuzz"

echo "== normal build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZC_WINDOW=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
check_inputs "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== browser build and the page in a real browser (bounded)"
web_status=0
timeout 1800 "$root/scripts/build-web.sh" || web_status=$?
if [ "$web_status" -eq 77 ]; then
  echo "-- skipping the browser test: no emscripten"
elif [ "$web_status" -ne 0 ]; then
  echo "FAILED: scripts/build-web.sh ($web_status)" >&2
  exit 1
else
  check_inputs "$root/build-web"
  browser_status=0
  timeout 600 /usr/bin/python3 "$root/tests/browser/browser_test.py" "$root/build-web" \
    "$root/build/zirconia" "$root/samples" || browser_status=$?
  if [ "$browser_status" -ne 0 ] && [ "$browser_status" -ne 77 ]; then
    echo "FAILED: the browser test ($browser_status)" >&2
    exit 1
  fi
fi

echo "== naming check (clang-tidy)"
"$root/scripts/tidy.sh"

echo "== sanitizer build (ASan + UBSan)"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZC_SANITIZE=ON -DZC_WINDOW=ON \
  -DZC_BENCH=OFF >/dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
check_inputs "$root/build-sanitize"
(cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" --timeout 600)

# Every 3DAh read costs its microsecond of machine time, so a walk's frames
# cost the host the reads a program polls with: the whole walk runs on the
# normal build (about a minute), 5,000 keys of it on the sanitizer build,
# where a walk costs about 20 times the CPU.
echo "== random walk (100,000 keys through every screen)"
"$root/scripts/random-walk.py" --seed "${WALK_SEED:-1}" --binary "$root/build/zirconia" "$root/samples"
echo "== random walk (5,000 keys through every screen, sanitizer build)"
ASAN_OPTIONS=detect_leaks=1 "$root/scripts/random-walk.py" --seed "${WALK_SEED:-1}" --keys 5000 \
  --binary "$root/build-sanitize/zirconia" "$root/samples"
