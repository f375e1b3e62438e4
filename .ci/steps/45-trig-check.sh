# SPDX-License-Identifier: MIT
# The trig functions and the exponentials, logarithms and powers (mathf) on
# a fixed spread of inputs (every 4099th bit pattern and the hard cases):
# against MPFR natively, mathf_pow also on random pairs, on every 4099th x
# for its fixed y and on its exact and midpoint cases, with every array
# kernel set this machine runs checked against the scalar functions; then
# the AArch64 build under qemu, whose scalar results must equal the native
# run's bits (there is no MPFR for the target) and whose NEON and scalar
# kernels must equal its scalar functions.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install libmpfr-dev g++-aarch64-linux-gnu qemu-user

threads=$(( $(nproc) < 8 ? $(nproc) : 8 ))
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DDETMATH_WARNINGS_AS_ERRORS=ON
        -DDETMATH_BUILD_TRIG_CHECK=ON -DDETMATH_BUILD_TESTS=OFF -DDETMATH_BUILD_DEMO=OFF)

cmake -S . -B build/trig-check "${common[@]}" >/dev/null
cmake --build build/trig-check -j "$threads"
log=$(mktemp)
expected=$(mktemp)
trap 'rm -f "$log" "$expected"' EXIT
build/trig-check/trig_check --every=4099 --threads="$threads" --pairs=10000000 | tee "$log"
grep -q '^sin vs MPFR: ' "$log"  # the MPFR comparison really ran
grep -q '^exp vs MPFR: ' "$log"
grep -q '^pow(x, 2) for every x' "$log"
grep -q '^pow vs MPFR on the exact and midpoint cases: .* 0 differ$' "$log"
build/trig-check/trig_check --every=4099 --threads="$threads" --write-expected="$expected"

cmake -S . -B build/trig-check-aarch64 "${common[@]}" \
    --toolchain "$PWD/cmake/toolchains/aarch64-linux-gnu.cmake" >/dev/null
cmake --build build/trig-check-aarch64 -j "$threads"
qemu-aarch64 -L /usr/aarch64-linux-gnu build/trig-check-aarch64/trig_check \
    --every=4099 --threads="$threads" --expected="$expected" | tee "$log"
grep -q '^trig_sin_n neon vs the scalar function: .* 0 differ$' "$log"
grep -q '^mathf_pow_n neon vs the scalar function: .* 0 differ$' "$log"
grep -q '^log2 vs the expected bits: .* 0 differ$' "$log"
echo "trig check passed"
