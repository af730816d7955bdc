#!/usr/bin/env bash
# Enters every archive of libarchive's own test suite headless, one run per
# file, and reports any run that did not end normally or ran past its time.
# The suite's files come from Debian's libarchive source package, which
# scripts/build-web.sh fetches (apt-get source) into build-web/sources;
# another unpacked source tree can be named as the first argument.
#   scripts/archive-suite.sh [LIBARCHIVE_SOURCE_DIR] [SECONDS_PER_FILE]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source_dir="${1:-$root/build-web/sources/libarchive}"
limit="${2:-60}"
binary="${ZC_BINARY:-$root/build/zirconia}"
tests="$source_dir/libarchive/test"
if ! ls "$tests"/*.uu >/dev/null 2>&1; then
  echo "archive-suite: no libarchive test files under $tests (run scripts/build-web.sh first)" >&2
  exit 2
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Each file decoded into a directory of its own, named so the program takes
# it for an archive: names it would not are given a ".zip" ending, and
# single compressed files a ".tgz" one (the content decides the format).
python3 - "$tests" "$work" <<'EOF'
import os, re, sys
tests, work = sys.argv[1], sys.argv[2]
archive = re.compile(r'\.(zip|7z|rar|lzh|lha|cab|tar|tgz|tbz|tbz2|txz|tar\.(gz|bz2|xz|zst))$', re.I)
for n, uu in enumerate(sorted(os.listdir(tests))):
    if not uu.endswith('.uu'):
        continue
    data = bytearray()
    with open(os.path.join(tests, uu), 'rb') as f:
        inside = False
        for line in f:
            if line.startswith(b'begin '):
                inside = True
            elif line.strip() == b'end':
                break
            elif inside and line.strip():
                # A length byte, then four characters for each three bytes.
                count = (line[0] - 32) & 63
                bits = [(c - 32) & 63 for c in line[1:].rstrip(b'\r\n')]
                bits += [0] * (-len(bits) % 4)
                chunk = bytearray()
                for k in range(0, len(bits), 4):
                    a, b, c, d = bits[k:k + 4]
                    chunk += bytes([(a << 2 | b >> 4) & 255, (b << 4 | c >> 2) & 255,
                                    (c << 6 | d) & 255])
                data += chunk[:count]
    name = uu[:-3]
    if re.search(r'\.(gz|bz2|xz|zst|lz4|lzo|lz|tlz|grz|lrz|Z)$', name):
        name += '.tgz'
    elif not archive.search(name):
        name += '.zip'
    directory = os.path.join(work, '%04d' % n)
    os.mkdir(directory)
    with open(os.path.join(directory, name), 'wb') as out:
        out.write(data)
EOF

run_one() {
  local file="$1" limit="$2" binary="$3"
  local start end status
  start=$(date +%s.%N)
  status=0
  timeout "$limit" "$binary" --headless --keys "idle dump:$file.screen Esc idle Esc Esc" \
    "$file" >/dev/null 2>&1 || status=$?
  end=$(date +%s.%N)
  # Inside the archive the list starts with "..".
  local entered=0
  if grep -q '║\.\. ' "$file.screen" 2>/dev/null; then entered=1; fi
  printf '%s %d %.2f %d\n' "$(basename "$file")" "$status" "$(echo "$end - $start" | bc)" "$entered"
}
export -f run_one
find "$work" -mindepth 2 -type f ! -name '*.screen' -print0 |
  xargs -0 -P "${JOBS:-4}" -I{} bash -c 'run_one "$@"' _ {} "$limit" "$binary" >"$work/results"

sort -k3 -n -r "$work/results" >"$work/sorted"
total=$(wc -l <"$work/sorted")
bad=$(awk '$2 != 0' "$work/sorted" | wc -l)
inside=$(awk '$4 == 1' "$work/sorted" | wc -l)
echo "archive-suite: $total files, $inside entered as directories," \
  "$bad runs did not end normally within ${limit}s"
awk '$2 != 0 {print "  exit " $2 ": " $1}' "$work/sorted"
echo "slowest:"
head -n 5 "$work/sorted" | awk '{print "  " $3 " s  " $1}'
[ "$bad" -eq 0 ]
