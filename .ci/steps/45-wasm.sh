# SPDX-License-Identifier: MIT
# WebAssembly (wasm32-wasi) with Debian's clang, run under Node.js's WASI:
# the whole test suite and the demonstration with the SIMD128 kernels, and
# again built without any SIMD instruction; each build's JavaScript module
# with its own tests (node --test), and the digest through it, in Node.js
# and in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install clang lld llvm-14 wasi-libc libc++-dev-wasm32 libc++abi-14-dev-wasm32 \
    libclang-rt-dev-wasm32 clang-tidy-14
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

# The lint step sees only the native build's files; the SIMD128 kernels are
# checked here with the WebAssembly compile commands. (Analysing for wasm32,
# clang-tidy 14 takes the constexpr and constinit variables of the kernel
# headers for dynamically initialised ones, which it does not for x86-64 or
# AArch64; that is not a finding.)
clang-tidy-14 -quiet -p build/wasm --checks=-bugprone-dynamic-static-initializers \
    "$PWD/linalg/src/isa/wasm_simd128.cpp"

# The digest in a browser: each build's module in Debian's headless
# Chromium, over a loopback HTTP server (js/test/browser.mjs).
apt_install chromium
for preset in wasm wasm-scalar; do
    node js/test/browser.mjs --wasm "build/$preset/js/detmath.wasm"
done

# The JavaScript module's types, checked by TypeScript from the npm registry
# with Node.js's types (versions pinned by js/dev/package-lock.json): in a
# Node.js project without the DOM library, and in a browser one. They read
# the package as a consumer does ('detmath', through js/package.json, which
# the wasm build wrote). Then the benchmark against gl-matrix, run once on
# a small size to show that it works; no timing is checked.
npm ci --prefix js/dev --no-audit --no-fund
js/dev/node_modules/.bin/tsc -p js/test/tsconfig.json
js/dev/node_modules/.bin/tsc -p js/test/tsconfig.dom.json
npm ci --prefix bench/js --no-audit --no-fund
node bench/js/bench.mjs --repetitions 1 --min-time 0.01 --sizes 256
echo "WebAssembly builds passed"
