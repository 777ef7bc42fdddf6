#!/usr/bin/env bash
# Runs every test of the builds made by scripts/build.sh: the Linux Release
# build's, the same under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for a minute (QUELBAR_FUZZ_SECONDS, set when build-fuzz
# is configured), then the Windows module's tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
ctest --test-dir build-fuzz --output-on-failure --parallel "$(nproc)"
ctest --test-dir build-windows --output-on-failure
