#!/usr/bin/env bash
# Measures the peak memory of `ombrelux-cli import` of hostile tunes (unknown
# cars, names listed twice, rows of the wrong length) of growing size, and of
# the export of a whole file of 24,000 cars imported back, read from a file
# and from a pipe, against the size of the document and against the import of
# a tune of one unknown car (bench/README.md).
#
#   bench/tune-memory.sh [BUILD_DIR] [MAX_MIB]
#
# BUILD_DIR (default build/release) is configured as the release preset is
# when it holds no build yet; a debug or sanitizer build is refused. The
# hostile documents are of 4, 8, 16 and 32 MiB, those above MAX_MIB (default
# 32) left out; the vehicle file's cars admit tunes of more than 32 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
max_mib=${2:-32}
# The peak may be this many times the document, and this much besides.
times=8
extra_mib=64
# The refusal names ten cars and counts the others: a few KiB at most.
message_limit=4096

case "$max_mib" in '' | *[!0-9]*) echo "MAX_MIB must be a number of MiB, not $max_mib" >&2; exit 2 ;; esac

tools/install-deps.sh time
. bench/release-build.sh
BuildOptimised "$build" ombrelux-cli ombrelux-bench-file
cli=$build/src/cli/ombrelux-cli
make_file=$build/bench/ombrelux-bench-file

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 24,000 cars: their whole export is above 16 MiB, and import reads tunes of
# up to about 1.6 KB a car, 36 MiB.
cars=24000
"$make_file" "$cars" 0 "$work/cars.bin"
"$make_file" "$cars" 1 "$work/other.bin"

# Writes a hostile tune to $3, as large as fits in $2 bytes:
#   json     {"name": "ghost-0000001", "fields": {}}, a line of 41 bytes a car
#   smallest {"name":"a0Zb","fields":{}}, the fewest bytes a JSON car can
#            take with names unique among millions (28)
#   csv      the header export writes and a row of empty cells a car (41)
#   letters  the header "name" and a row of one letter a car, a to z over
#            and over: names listed twice (3)
#   commas   the header "name" and one row of nothing but commas
#   short    the header "name" and a row of a name like a0Zb a car, unique
#            among millions (6)
make_tune() {
  local shape=$1 size=$2 out=$3
  awk -v shape="$shape" -v size="$size" 'BEGIN {
    digits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    tail = ""; row = 41
    if (shape == "letters" || shape == "short") {
      head = "name\r\n"; row = shape == "letters" ? 3 : 6
    } else if (shape == "commas") {
      head = "name\r\n"; row = size - length(head) - 2
    } else if (shape == "csv") {
      head = "name,Weight,HitPoints,TurnRadius,Wheelbase,DownForceFront,DownForceRear,PushFactor1,PushFactor2,FinalDriveRatio,Gears,GearFactor,GearSpeedFactor,ShiftDelayTicks,MaxPower,MaxSpeedKMH,RedLineRPM,MaxRPM,IdleRPM,PowerBandPeakRPM,PowerBandKwhi,PowerBandKwlo,PowerBandRPMlo,PowerBandRPMhi,SpeedModifier,RWDonoff,FWDonoff\r\n"
    } else {
      head = "{\"format\": \"ombrelux-tune\", \"version\": 1, \"cars\": [\n"
      tail = "]}\n"; row = shape == "json" ? 41 : 28
    }
    printf "%s", head
    cars = int((size - length(head) - length(tail)) / row)
    if (shape == "commas") {
      line = ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
      for (n = row; n >= length(line); n -= length(line)) printf "%s", line
      printf "%s\r\n", substr(line, 1, n)
      exit
    }
    for (i = 0; i < cars; i++) {
      sep = i + 1 < cars ? "," : ""
      if (shape == "json") {
        printf "{\"name\": \"ghost-%07d\", \"fields\": {}}%s\n", i, sep
      } else if (shape == "smallest" || shape == "short") {
        n = i; name = ""
        for (d = 0; d < 4; d++) { name = substr(digits, n % 62 + 1, 1) name; n = int(n / 62) }
        if (shape == "short") printf "%s\r\n", name
        else printf "{\"name\":\"%s\",\"fields\":{}}%s", name, sep
      } else if (shape == "letters") {
        printf "%s\r\n", substr(digits, 11 + i % 26, 1)
      } else {
        printf "ghost-%07d,,,,,,,,,,,,,,,,,,,,,,,,,,\r\n", i
      }
    }
    printf "%s", tail
  }' >"$out"
}

# Imports $1 into $3 (default the vehicle file), named as the file or, with
# $2 "stdin", through a pipe; sets status to its exit status and kib to its
# peak resident memory in KiB.
run_import() {
  local tune=$1 from=${2:-file} target=${3:-$work/cars.bin}
  status=0
  if [ "$from" = stdin ]; then
    cat "$tune" | /usr/bin/time -v "$cli" import "$target" - 2>"$work/err" >/dev/null || status=$?
  else
    /usr/bin/time -v "$cli" import "$target" "$tune" 2>"$work/err" >/dev/null || status=$?
  fi
  kib=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/err")
}

# Prints the peak of the import of $1 (as run_import) in KiB; checks that the
# import was refused with one short line, for what the tune holds and not for
# its size.
peak_kib() {
  run_import "$1" "${2:-file}"
  local message
  message=$(grep -v '^\s' "$work/err" | grep -v '^Command' || true)
  if [ "$status" -ne 2 ] || [ "$(printf '%s\n' "$message" | wc -l)" -ne 1 ] || [ ${#message} -gt "$message_limit" ] ||
    [[ "$message" == *"larger than any tune"* ]]; then
    echo "the import of $1 was not refused with one short line for what it holds (status $status):" >&2
    head -c 1000 "$work/err" >&2
    exit 2
  fi
  echo "$kib"
}

# Prints the verdict line of a peak of $4 KiB for a document of $3 bytes, of
# shape $1 read from $2; fails when it is above the bound.
verdict_line() {
  awk -v shape="$1" -v from="$2" -v size="$3" -v kib="$4" -v base="$baseline" -v times="$times" \
    -v extra="$extra_mib" 'BEGIN {
    mib = size / 1048576; peak = kib / 1024; bound = times * mib + extra
    printf "  %-8s %-5s %5.1f MiB: peak %6.1f MiB, x%.2f of the document, x%.2f above one car; %s %.0f MiB\n",
      shape, from, mib, peak, peak / mib, (peak - base / 1024) / mib, peak <= bound ? "within" : "ABOVE", bound
    exit (peak <= bound ? 0 : 1)
  }'
}

make_tune json 200 "$work/one.json"
baseline=$(peak_kib "$work/one.json")
printf 'peak memory of import into %s cars (bound: x%s of the document + %s MiB)\n' "$cars" "$times" "$extra_mib"
awk -v kib="$baseline" 'BEGIN { printf "  one unknown car: %.1f MiB\n", kib / 1024 }'

verdict=0
# The whole file's export, imported into the same cars with every value
# changed: it must give the exported file.
"$cli" export "$work/cars.bin" -o "$work/all.json"
for from in file stdin; do
  cp "$work/other.bin" "$work/copy.bin"
  run_import "$work/all.json" "$from" "$work/copy.bin"
  if [ "$status" -ne 0 ] || ! cmp -s "$work/copy.bin" "$work/cars.bin"; then
    echo "the export of $cars cars did not import back (status $status):" >&2
    head -c 1000 "$work/err" >&2
    exit 2
  fi
  verdict_line export "$from" "$(stat -c %s "$work/all.json")" "$kib" || verdict=1
done
rm -f "$work/all.json" "$work/copy.bin"

for mib in 4 8 16 32; do
  [ "$mib" -le "$max_mib" ] || continue
  for shape in json smallest csv letters commas short; do
    tune=$work/tune.$shape
    make_tune "$shape" $((mib * 1024 * 1024)) "$tune"
    size=$(stat -c %s "$tune")
    for from in file stdin; do
      verdict_line "$shape" "$from" "$size" "$(peak_kib "$tune" "$from")" || verdict=1
    done
    rm -f "$tune"
  done
done
if [ "$verdict" -eq 0 ]; then echo "every peak within the bound"; else echo "a peak ABOVE the bound"; fi
exit "$verdict"
