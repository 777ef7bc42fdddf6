#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz into build-fuzz/ with clang, JUCE and
# the processor included, instrumented for libFuzzer and built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Needs the packages clang
# and libclang-rt-14-dev (scripts/build.sh installs them).
# QUELBAR_JOBS=N limits the compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUELBAR_FUZZ=ON -DQUELBAR_BUILD_TESTS=OFF -DQUELBAR_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --target quelbar_fuzz ${QUELBAR_JOBS:+--parallel "$QUELBAR_JOBS"}
