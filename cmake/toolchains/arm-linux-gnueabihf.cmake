# SPDX-License-Identifier: MIT
# Cross-compiles for 32-bit ARM Linux, hard-float ABI (ARMv7-A with VFPv3,
# Debian's armhf), with Debian's g++-arm-linux-gnueabihf; programs built
# here run under qemu-user. The scalar kernels are built: VFP arithmetic
# keeps subnormals, which the 32-bit NEON unit flushes to zero.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(DETMATH_CROSS_TRIPLET arm-linux-gnueabihf)
set(DETMATH_QEMU qemu-arm)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake")
