#!/usr/bin/env bash
# Times `ombrelux-cli list` of files of N and of 10N cars against `cat` of
# the same files, and tells whether the list of 10N cars takes at most 4
# times as long as its cat and at most 11 times as long as the list of N
# (bench/README.md).
#
#   bench/list-scaling.sh [BUILD_DIR] [N]
#
# BUILD_DIR (default build/release) is configured as the release preset is
# when it holds no build yet; a debug or sanitizer build is refused. N
# defaults to 10000 cars. Exit status 0 when both limits are met, 1 when one
# is not, 2 when nothing could be measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
cars=${2:-10000}
runs=10
# The list of 10N cars against the cat of its file: reading the file is most
# of a list's work, so the list may take a few times as long, not more.
cat_limit=4
# The list of 10N cars against that of N: linear, with a little for noise.
scale_limit=11

case "$cars" in '' | *[!0-9]* | 0) echo "N must be a number of cars, not $cars" >&2; exit 2 ;; esac
if [ $((10 * cars)) -gt 1000000 ]; then
  echo "N must be at most 100000: the file maker writes up to 1000000 cars" >&2
  exit 2
fi

tools/install-deps.sh hyperfine

. bench/release-build.sh
BuildOptimised "$build" ombrelux-cli ombrelux-bench-file
cli=$build/src/cli/ombrelux-cli
make_file=$build/bench/ombrelux-bench-file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

small=$cars
large=$((10 * cars))
for count in "$small" "$large"; do
  "$make_file" "$count" 0 "$work/$count.bin"
  lines=$("$cli" list "$work/$count.bin" | wc -l)
  if [ "$lines" -ne "$count" ]; then
    echo "the list of $count cars printed $lines lines" >&2
    exit 2
  fi
done

# One run of hyperfine, the four commands in turn, every output to
# /dev/null; the warm-up runs bring both files into the page cache.
q() { printf '%q' "$1"; }
hyperfine --shell=none --warmup 3 --runs "$runs" --style none --export-csv "$work/times.csv" \
  -n "cat $small" "cat $(q "$work/$small.bin")" \
  -n "list $small" "$(q "$cli") list $(q "$work/$small.bin")" \
  -n "cat $large" "cat $(q "$work/$large.bin")" \
  -n "list $large" "$(q "$cli") list $(q "$work/$large.bin")" >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 2; }

# The median of each command's runs, in seconds.
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/times.csv"; }

awk -v small="$small" -v large="$large" -v runs="$runs" \
  -v small_size="$(stat -c %s "$work/$small.bin")" -v large_size="$(stat -c %s "$work/$large.bin")" \
  -v cat_small="$(median "cat $small")" -v list_small="$(median "list $small")" \
  -v cat_large="$(median "cat $large")" -v list_large="$(median "list $large")" \
  -v cat_limit="$cat_limit" -v scale_limit="$scale_limit" 'BEGIN {
  printf "list of %d cars (%.1f MB, median of %d): %.4f s; cat: %.4f s\n", small, small_size / 1e6, runs, list_small, cat_small
  printf "list of %d cars (%.1f MB, median of %d): %.4f s; cat: %.4f s\n", large, large_size / 1e6, runs, list_large, cat_large
  against_cat = list_large / cat_large
  scale = list_large / list_small
  met = 1
  if (against_cat <= cat_limit)
    printf "list against cat of %d cars: x%.2f, within x%s\n", large, against_cat, cat_limit
  else {
    printf "list against cat of %d cars: x%.2f, NOT within x%s\n", large, against_cat, cat_limit
    met = 0
  }
  if (scale <= scale_limit)
    printf "list time, %d against %d cars: x%.2f, linear (within x%s)\n", large, small, scale, scale_limit
  else {
    printf "list time, %d against %d cars: x%.2f, NOT linear (above x%s)\n", large, small, scale, scale_limit
    met = 0
  }
  exit (met ? 0 : 1)
}'
