#!/bin/sh
# Builds the libFuzzer target with clang in build/fuzz, writes the seed
# corpus and fuzzes the loader and the editor for SECONDS (default 60).
# New inputs collect in build/fuzz/corpus; a crash input lands in
# build/fuzz/crashes: keep it under fuzz/regressions/<fault>.bin, where the
# test command replays it. To keep new coverage, merge into fuzz/corpus:
#   build/fuzz/fuzz/vehicle_file_fuzzer -merge=1 fuzz/corpus build/fuzz/corpus
set -eu

seconds=${1:-60}
jobs=${JOBS:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

"$root/tools/install-deps.sh" clang libclang-rt-14-dev

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOMBRELUX_FUZZ=ON -DBUILD_TESTING=OFF -DOMBRELUX_BUILD_UI=OFF
cmake --build "$build" -j "$jobs" --target vehicle_file_fuzzer vehicle_seed_corpus

mkdir -p "$build/corpus" "$build/crashes"
"$build/fuzz/vehicle_seed_corpus" "$build/seeds"

# The seeds are read but not changed; what the fuzzer finds goes to corpus.
"$build/fuzz/vehicle_file_fuzzer" \
  -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/crashes/" \
  "$build/corpus" "$build/seeds"
