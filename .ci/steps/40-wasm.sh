# WebAssembly (wasm32-wasi) with Debian's clang, run under Node.js's WASI:
# the whole test suite and the demonstration with the SIMD128 kernels, and
# again built without any SIMD instruction.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install clang lld llvm-14 wasi-libc libc++-dev-wasm32 libc++abi-14-dev-wasm32 \
    libclang-rt-dev-wasm32
# Node.js 18 or newer; a machine that has one from elsewhere keeps it (its
# npm must not be replaced by Debian's).
command -v node >/dev/null || apt_install nodejs
command -v npm >/dev/null || apt_install npm
node --version

jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
for preset in wasm wasm-scalar; do
    echo "--- $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
echo "WebAssembly builds passed"
