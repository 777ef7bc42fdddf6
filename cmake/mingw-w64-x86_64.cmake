# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, the
# variants with POSIX threading (std::thread, std::mutex and friends).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DQUELBAR_WINDOWS_DEPS=<prefix of the static Windows libraries> ...
#
# QUELBAR_WINDOWS_DEPS is where scripts/build-windows.sh installs the static
# libpng, libjpeg and zlib; pkg-config looks there and nowhere else, so no
# library of the build machine slips into the Windows build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Passed on to the test projects that CMake builds while it configures.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUELBAR_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QUELBAR_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
if(QUELBAR_WINDOWS_DEPS)
    set(ENV{PKG_CONFIG_LIBDIR} "${QUELBAR_WINDOWS_DEPS}/lib/pkgconfig")
else()
    set(ENV{PKG_CONFIG_LIBDIR} "/usr/x86_64-w64-mingw32/lib/pkgconfig")
endif()

# Every program and library of this build carries its own C and C++ runtime
# (libgcc, libstdc++, winpthread): the results need no DLL beyond Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
