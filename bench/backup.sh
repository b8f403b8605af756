#!/usr/bin/env bash
# Times the backup copy of a vehicle file of N cars (CopyFileReplacing, as
# the editor and `ombrelux-cli ... --backup` make it) against `cp` of the
# same file followed by `sync` of the copy, and tells whether the backup
# takes at most 1.2 times as long (bench/README.md).
#
#   bench/backup.sh [BUILD_DIR] [N]
#
# BUILD_DIR (default build/release) is configured as the release preset is
# when it holds no build yet; a debug or sanitizer build is refused. N
# defaults to 100000 cars (178 MB). The copies are written beside the file,
# in a fresh folder under TMPDIR (default /tmp), so that both go to one disk.
# Exit status 0 when the backup is within the limit, 1 when it is not, 2 when
# nothing could be measured.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
cars=${2:-100000}
runs=10
# Both copies end on the disk: the backup's temporary file is synced before
# it is renamed, the cp copy by sync. The backup may take a little longer.
limit=1.2

case "$cars" in '' | *[!0-9]* | 0) echo "N must be a number of cars, not $cars" >&2; exit 2 ;; esac
if [ "$cars" -gt 1000000 ]; then
  echo "N must be at most 1000000 cars" >&2
  exit 2
fi

tools/install-deps.sh hyperfine

. bench/release-build.sh
BuildOptimised "$build" ombrelux-bench-backup ombrelux-bench-file
backup=$build/bench/ombrelux-bench-backup
make_file=$build/bench/ombrelux-bench-file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/cars.bin
copy=$work/cars.bak
"$make_file" "$cars" 0 "$file"
"$backup" "$file" "$copy"
if ! cmp -s "$file" "$copy"; then
  echo "the backup differs from the file" >&2
  exit 2
fi

# Each run starts without a copy, so that both write a new file; the sync
# before it puts the previous run's copy and its removal on the disk.
q() { printf '%q' "$1"; }
hyperfine --warmup 1 --runs "$runs" --style none --export-csv "$work/times.csv" \
  --prepare "rm -f $(q "$copy") && sync" \
  -n backup "$(q "$backup") $(q "$file") $(q "$copy")" \
  -n cp+sync "cp $(q "$file") $(q "$copy") && sync $(q "$copy")" >/dev/null 2>"$work/hyperfine.err" ||
  { cat "$work/hyperfine.err" >&2; exit 2; }
if ! cmp -s "$file" "$copy"; then
  echo "the copy differs from the file" >&2
  exit 2
fi

# The median of each command's runs, in seconds.
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/times.csv"; }

awk -v cars="$cars" -v size="$(stat -c %s "$file")" -v runs="$runs" -v limit="$limit" \
  -v backup="$(median backup)" -v copy="$(median cp+sync)" 'BEGIN {
  printf "backup of %d cars (%.1f MB, median of %d): %.3f s\n", cars, size / 1e6, runs, backup
  printf "cp and sync of the same file (median of %d): %.3f s\n", runs, copy
  ratio = backup / copy
  if (ratio <= limit)
    printf "backup against cp and sync: x%.2f, within x%s\n", ratio, limit
  else
    printf "backup against cp and sync: x%.2f, NOT within x%s\n", ratio, limit
  exit (ratio <= limit ? 0 : 1)
}'
