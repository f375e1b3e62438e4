# SPDX-License-Identifier: MIT
# Cross builds run under qemu-user: AArch64 with the NEON kernels, and
# big-endian s390x, 32-bit ARM (armhf) and 32-bit x86 (i686, SSE2
# arithmetic) with the scalar ones. The whole test suite runs on each, the
# digest test and the demonstration's output included (CTest passes the
# emulator on). Each preset names the kernel tables its build must contain
# and run (DETMATH_EXPECTED_KERNELS), which a test of the suite checks.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install g++-aarch64-linux-gnu g++-s390x-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu \
    qemu-user clang-tidy-14

for arch in aarch64 s390x armhf i686; do
    echo "--- $arch"
    cmake --preset "$arch" >/dev/null
    cmake --build --preset "$arch" -j "$(nproc)"
    ctest --preset "$arch" -j "$(nproc)"
done

# The lint step sees only the native build's files; the NEON kernels are
# checked here with the AArch64 compile commands. (Clang warns that it does
# not model floating-point exceptions on this target; that is not a finding.)
clang-tidy-14 -quiet -p build/aarch64 --extra-arg=-Wno-unsupported-floating-point-opt \
    "$PWD/linalg/src/isa/neon.cpp"
echo "cross builds passed"
