#!/usr/bin/env bash
# Runs every test of the builds made by scripts/build.sh: the Linux Release
# build, then the Windows module's tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
ctest --test-dir build-windows --output-on-failure
