# SPDX-License-Identifier: MIT
# Cross-compiles for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu;
# programs built here run under qemu-user (package qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(DETMATH_CROSS_TRIPLET aarch64-linux-gnu)
set(DETMATH_QEMU qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake")
