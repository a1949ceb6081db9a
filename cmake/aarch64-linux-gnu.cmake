# SPDX-License-Identifier: MIT
# ARM64 Linux with Debian's cross compiler and the arm64 development packages installed beside
# the host's (multiarch, see setup.sh). Programs and tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries, headers and CMake packages from the arm64 folders only; build tools from the host.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Programs run with the arm64 loader and libraries of the multiarch packages. Not with the cross
# compiler's copies (qemu's -L): its loader is another build of the C library than the one the
# arm64 packages bring, and a loader and a C library of different builds hang on the first
# thread.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
