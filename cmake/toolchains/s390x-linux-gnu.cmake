# SPDX-License-Identifier: MIT
# Cross-compiles for big-endian 64-bit IBM Z Linux with Debian's
# g++-s390x-linux-gnu; programs built here run under qemu-user. There is no
# four-lane instruction set for this target, so the scalar kernels are built.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(DETMATH_CROSS_TRIPLET s390x-linux-gnu)
set(DETMATH_QEMU qemu-s390x)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake")
