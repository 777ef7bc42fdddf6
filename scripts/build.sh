#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages), builds everything in
# Release, installs the plug-in bundle into ~/.vst3/, where Linux hosts look,
# renders a short phrase through it to build/quelbar-demo.wav, builds the
# tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/) and the fuzz targets (build-fuzz/, scripts/build-fuzz.sh),
# then builds the Windows module and tests it under wine
# (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-packages.sh \
    cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev \
    juce-modules-source juce-tools fonts-dejavu-core \
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev \
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev \
    xvfb xauth clang libclang-rt-14-dev
export QUELBAR_PACKAGE_LISTS_FRESH=1 # the Windows build below installs without updating again

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Quelbar.vst3"
cp -R build/processor/Quelbar_artefacts/Release/VST3/Quelbar.vst3 "$HOME/.vst3/"
echo "Installed the Quelbar VST 3 plug-in: $HOME/.vst3/Quelbar.vst3"

# Proof that the instrument plays: the render tool's built-in phrase through
# the installed plug-in, written to a WAV file in the build tree.
build/tools/quelbar_render_artefacts/Release/quelbar_render \
    --plugin "$HOME/.vst3/Quelbar.vst3" --out build/quelbar-demo.wav
echo "The demo phrase: $(pwd)/build/quelbar-demo.wav"

# The same tests with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets; scripts/test.sh runs both.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELBAR_SANITIZE=ON -DQUELBAR_BUILD_BENCHMARKS=OFF
cmake --build build-asan --parallel
bash scripts/build-fuzz.sh

# The Windows module: cross-built with mingw-w64 into build-windows/ and tested
# under wine.
bash scripts/build-windows.sh
