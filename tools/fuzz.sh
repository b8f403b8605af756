#!/bin/sh
# Builds the libFuzzer targets with clang in build/fuzz, writes their seed
# corpora and fuzzes each for SECONDS (default 60): vehicle_file (the loader
# and the editor) and tune_document (the tune readers and writers, and the
# number parser). New inputs collect in build/fuzz/corpus/<target>; a crash
# input lands in build/fuzz/crashes/<target>: keep it as
# fuzz/regressions/<target>/<fault>.bin, where the test command replays it.
# To keep new coverage, merge into the kept corpus:
#   build/fuzz/fuzz/<target>_fuzzer -merge=1 fuzz/corpus/<target> build/fuzz/corpus/<target>
# Every target runs even when an earlier one failed; the exit status is 1
# when any did.
set -eu

seconds=${1:-60}
jobs=${JOBS:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

"$root/tools/install-deps.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELUX_FUZZ=ON -DBUILD_TESTING=OFF -DOMBRELUX_BUILD_UI=OFF
cmake --build "$build" -j "$jobs" --target vehicle_file_fuzzer tune_document_fuzzer fuzz_seed_corpus

status=0
for target in vehicle_file tune_document; do
  case $target in
    vehicle_file) max_len=16384 ;;
    tune_document) max_len=8192 ;;
  esac
  mkdir -p "$build/corpus/$target" "$build/crashes/$target"
  "$build/fuzz/fuzz_seed_corpus" "$target" "$build/seeds/$target"
  kept="$root/fuzz/corpus/$target"
  [ -d "$kept" ] || kept=""
  # The seeds and the kept corpus are read but not changed; what the fuzzer
  # finds goes to build/fuzz/corpus.
  "$build/fuzz/${target}_fuzzer" \
    -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/crashes/$target/" \
    "$build/corpus/$target" $kept "$build/seeds/$target" || status=1
done
exit $status
