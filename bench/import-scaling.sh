#!/usr/bin/env bash
# Times `ombrelux-cli import` of a whole-file tune into files of N and of 4N
# cars and tells whether the time per car stays the same, and how long the
# import of 4N cars takes against their export, timed in the same run
# (bench/README.md).
#
#   bench/import-scaling.sh [BUILD_DIR] [N] [csv|json]
#
# BUILD_DIR (default build/release) is configured as the release preset is
# when it holds no build yet; a debug or sanitizer build is refused.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
cars=${2:-5000}
format=${3:-csv}
runs=3
# The time per car may grow by this factor from N to 4N cars and still count
# as linear: a lookup that scans every record for each car would give about 4.
limit=1.5
# The import, which reads the document and writes every value in place, may
# take this many times as long as the export that wrote the document.
export_limit=3

case "$format" in csv | json) ;; *) echo "format must be csv or json, not $format" >&2; exit 2 ;; esac
case "$cars" in '' | *[!0-9]*) echo "N must be a number of cars, not $cars" >&2; exit 2 ;; esac

. bench/release-build.sh
BuildOptimised "$build" ombrelux-cli ombrelux-bench-file
cli=$build/src/cli/ombrelux-cli
make_file=$build/bench/ombrelux-bench-file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the nanoseconds of the fastest of $runs imports into a file of $1
# cars, each into a fresh copy, and of the fastest of $runs exports of the
# whole file; checks that the import gave the exported file.
time_import() {
  local count=$1 best='' exported='' start end option=()
  [ "$format" = csv ] && option=(--csv)
  "$make_file" "$count" 0 "$work/source.bin"
  "$make_file" "$count" 1 "$work/target.bin"
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    "$cli" export "$work/source.bin" "${option[@]}" -o "$work/tune.$format"
    end=$(date +%s%N)
    if [ -z "$exported" ] || [ $((end - start)) -lt "$exported" ]; then exported=$((end - start)); fi
  done
  for _ in $(seq "$runs"); do
    cp "$work/target.bin" "$work/copy.bin"
    start=$(date +%s%N)
    "$cli" import "$work/copy.bin" "$work/tune.$format" >/dev/null
    end=$(date +%s%N)
    if [ -z "$best" ] || [ $((end - start)) -lt "$best" ]; then best=$((end - start)); fi
  done
  if ! cmp -s "$work/copy.bin" "$work/source.bin"; then
    echo "the import into $count cars did not give the exported file" >&2
    exit 1
  fi
  echo "$best $exported"
}

read -r small _ < <(time_import "$cars")
read -r large exported < <(time_import $((4 * cars)))

awk -v n="$cars" -v small="$small" -v large="$large" -v exported="$exported" -v format="$format" -v runs="$runs" \
    -v limit="$limit" -v export_limit="$export_limit" 'BEGIN {
  printf "import of %d cars (%s, fastest of %d): %.3f s, %.2f us per car\n", n, format, runs, small / 1e9, small / n / 1e3
  printf "import of %d cars (%s, fastest of %d): %.3f s, %.2f us per car\n", 4 * n, format, runs, large / 1e9, large / (4 * n) / 1e3
  ratio = (large / (4 * n)) / (small / n)
  if (ratio < limit)
    printf "time per car, %d against %d cars: x%.2f, linear (below x%s)\n", 4 * n, n, ratio, limit
  else
    printf "time per car, %d against %d cars: x%.2f, NOT linear (x%s or more)\n", 4 * n, n, ratio, limit
  against = large / exported
  printf "export of %d cars (%s, fastest of %d): %.3f s\n", 4 * n, format, runs, exported / 1e9
  if (against <= export_limit)
    printf "import against export of %d cars: x%.2f, within x%s\n", 4 * n, against, export_limit
  else
    printf "import against export of %d cars: x%.2f, NOT within x%s\n", 4 * n, against, export_limit
  exit (ratio < limit && against <= export_limit ? 0 : 1)
}'
