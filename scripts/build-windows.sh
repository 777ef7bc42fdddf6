#!/usr/bin/env bash
# Builds the Windows module (Quelbar.vst3 for 64-bit Windows) with Debian's
# mingw-w64 cross compiler into build-windows/ and runs its tests under wine:
#
#   build-windows/processor/Quelbar_artefacts/Release/VST3/Quelbar.vst3/
#       Contents/x86_64-win/Quelbar.vst3
#
# Debian has no Windows builds of libpng and libjpeg, so the first run builds
# them as static libraries from Debian's own source packages into
# build-windows-deps/ (delete that folder to build them again). The source
# packages are fetched with a private apt configuration made from the
# machine's apt source entries; the system's apt configuration is left alone.
#
# QUELBAR_JOBS limits the parallel compile jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build-windows-deps
prefix=$deps/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=${QUELBAR_JOBS:-$(nproc)}

bash scripts/install-packages.sh \
    cmake ninja-build pkg-config dpkg-dev googletest juce-modules-source juce-tools fonts-dejavu-core \
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev \
    wine64 wine xvfb xauth

# A private apt configuration that knows the source packages ("deb-src") of
# the machine's package sources.
apt_dir=$deps/apt
apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    # The downloads go to folders of this build, which apt's download user
    # cannot write to.
    -o "APT::Sandbox::User=root"
)

make_source_list() {
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : > "$apt_dir/sources.list"
    local list
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        if [ -f "$list" ]; then
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" >> "$apt_dir/sources.list"
        fi
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        if [ -f "$list" ]; then
            sed 's/^Types:.*/Types: deb-src/' "$list" > "$apt_dir/sources.list.d/$(basename "$list")"
        fi
    done
}

# Fetches and unpacks a source package into the current folder: the newest
# version whose files the mirrors hold (an update can be listed before its
# files have arrived).
fetch_source() {
    local package=$1 version
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rVu); do
        if apt-get "${apt_options[@]}" source --only-source "$package=$version"; then
            return 0
        fi
    done
    echo "cannot fetch the source package $package" >&2
    return 1
}

cross_cmake() {
    local source=$1 build=$2
    shift 2
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUELBAR_WINDOWS_DEPS="$prefix" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    cmake --build "$build" --parallel "$jobs"
    cmake --install "$build"
}

# Static zlib (Debian's mingw-w64 build), libpng and libjpeg for Windows in
# $prefix, with their pkg-config files.
build_codecs() {
    rm -rf "$deps"
    mkdir -p "$deps/src" "$prefix/include" "$prefix/lib/pkgconfig"

    make_source_list
    # A source without source packages only warns: fetch_source says what is missing.
    apt-get "${apt_options[@]}" update || echo "warning: not every source package index could be fetched" >&2
    (cd "$deps/src" && fetch_source libpng1.6 && fetch_source libjpeg-turbo)

    # Only the static zlib goes into the prefix, so that nothing links its DLL.
    local mingw=/usr/x86_64-w64-mingw32
    cp "$mingw/lib/libz.a" "$prefix/lib/"
    cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$prefix/include/"
    sed -e "s|^prefix=.*|prefix=$prefix|" -e 's|^exec_prefix=.*|exec_prefix=${prefix}|' \
        -e 's|^libdir=.*|libdir=${prefix}/lib|' -e 's|^sharedlibdir=.*|sharedlibdir=${libdir}|' \
        -e 's|^includedir=.*|includedir=${prefix}/include|' \
        "$mingw/lib/pkgconfig/zlib.pc" > "$prefix/lib/pkgconfig/zlib.pc"

    local png jpeg
    png=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'libpng1.6-*')
    jpeg=$(find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*')

    cross_cmake "$png" "$deps/build-libpng" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF \
        -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
    cross_cmake "$jpeg" "$deps/build-libjpeg" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF

    # JUCE's JPEG loader defines JPEG_INTERNALS, which includes jpegint.h, and
    # takes libjpeg's `boolean` from the namespace it includes jpeglib.h in:
    # Windows' jconfig.h leaves that typedef out when windows.h came first.
    cp "$jpeg/jpegint.h" "$prefix/include/"
    sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/{/^#ifndef __RPCNDR_H__/d;/^#endif/d}' "$prefix/include/jconfig.h"
    grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"

    touch "$prefix/.complete"
}

if [ ! -f "$prefix/.complete" ]; then
    build_codecs
fi

# Debian's JUCE keeps its CMake package in a multiarch folder that a search
# for Windows packages does not look in.
juce_dir=$(dirname "$(dpkg -L juce-modules-source | grep '/JUCEConfig\.cmake$')")

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUELBAR_WINDOWS_DEPS="$prefix" -DJUCE_DIR="$juce_dir" \
    -DQUELBAR_BUILD_TESTS=OFF -DQUELBAR_BUILD_BENCHMARKS=OFF
cmake --build build-windows --parallel "$jobs"

# The module's PE headers, then the host harness under wine.
ctest --test-dir build-windows --output-on-failure
grep -hE '^[0-9]+ passed, [0-9]+ failed$' build-windows/Testing/Temporary/LastTest.log || true
echo "Built the Windows module: $root/build-windows/processor/Quelbar_artefacts/Release/VST3/Quelbar.vst3"
