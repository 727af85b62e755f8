# SPDX-License-Identifier: MIT
# The door cross-built for 64-bit Arm (Debian's arm64, a Raspberry Pi's
# 64-bit system) with Debian's cross toolchain, crossbuild-essential-arm64,
# and the arm64 libraries installed beside the machine's own (multiarch):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# (make ... CMAKE_FLAGS=-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake).
# The tests run the arm64 programs where the kernel runs them, natively or
# through qemu-user (Debian's qemu-user-static with binfmt-support).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_STRIP aarch64-linux-gnu-strip CACHE FILEPATH "")
# pkg-config reads the arm64 libraries' files only.
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
