# Cross builds run under qemu-user: AArch64 with the NEON kernels, and
# big-endian s390x with the scalar ones. The whole test suite runs on each,
# the demonstration's output included (CTest passes the emulator on).
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
apt_install g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user

for arch in aarch64 s390x; do
    echo "--- $arch"
    cmake --preset "$arch" >/dev/null
    cmake --build --preset "$arch" -j "$(nproc)"
    ctest --preset "$arch" -j "$(nproc)"

    # Which kernel tables the suite exercised: NEON must be among them on
    # AArch64, and s390x has none but the scalar one.
    paths=$(ctest --preset "$arch" -N | sed -n 's|.*AllPaths/Kernels\.[A-Za-z]*/\([a-z0-9]*\).*|\1|p' | sort -u | tr '\n' ' ')
    echo "kernel tables tested on $arch: $paths"
    case "$arch" in
        aarch64) expected="neon scalar " ;;
        s390x) expected="scalar " ;;
    esac
    if [ "$paths" != "$expected" ]; then
        echo "expected the kernel tables '$expected' on $arch" >&2
        exit 1
    fi
done

# The lint step sees only the native build's files; the NEON kernels are
# checked here with the AArch64 compile commands. (Clang warns that it does
# not model floating-point exceptions on this target; that is not a finding.)
clang-tidy-14 -quiet -p build/aarch64 --extra-arg=-Wno-unsupported-floating-point-opt \
    "$PWD/linalg/src/neon.cpp"
echo "cross builds passed"
