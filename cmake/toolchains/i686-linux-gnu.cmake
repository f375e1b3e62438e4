# SPDX-License-Identifier: MIT
# Cross-compiles for 32-bit x86 Linux with Debian's g++-i686-linux-gnu;
# programs built here run under qemu-user. Float arithmetic must round once,
# to float: -msse2 -mfpmath=sse keep it off the x87 unit, whose extended
# precision would round twice (the library refuses to build without them).
# The scalar kernels are built.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(DETMATH_CROSS_TRIPLET i686-linux-gnu)
set(DETMATH_QEMU qemu-i386)
include("${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake")
