#!/usr/bin/env bash
# Fuzzes the data loader with libFuzzer (clang). Usage: tools/fuzz/run.sh [seconds]
# New crashing inputs land in build-fuzz/; add the interesting ones to tools/fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSERPENT_FUZZ=ON -DSERPENT_BUILD_TESTS=OFF -DSERPENT_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" >/dev/null
cmake --build build-fuzz --target fuzz_asset_loader
mkdir -p build-fuzz/corpus
cp -n tools/fuzz/corpus/* build-fuzz/corpus/ 2>/dev/null || true
cd build-fuzz
./bin/fuzz_asset_loader -max_total_time="$seconds" -max_len=4096 corpus
