# SPDX-License-Identifier: MIT
# The AVX-512 kernels, which this machine may not be able to run:
#  - built as AVX2 code through SIMDe (DETMATH_EMULATE_AVX512), with GCC and
#    with clang under AddressSanitizer and UndefinedBehaviorSanitizer, each
#    running the whole test suite with DETMATH_KERNELS=avx512 (the digest
#    test among it); no test of the AVX-512 set may be skipped there, and
#    the emulated object must contain no AVX-512 instruction at all;
#  - the trig kernels of the emulated build against the scalar functions on
#    the trig checker's fixed spread;
#  - the shipped -mavx512f object, which only an AVX-512 machine runs
#    (DETMATH_KERNELS=avx512 ctest there): its disassembly must contain no
#    fused multiply-add and nothing beyond the instruction families the
#    source asks for (the x86-64 baseline, AVX2 and AVX-512F);
#  - on a CPU without AVX-512 (qemu's Haswell model), the whole-program run
#    of the AVX-512 set reports itself skipped, not passed.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install libsimde-dev libmpfr-dev qemu-user jq

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# instructions OBJECT: the object's instructions, one a line, as GNU as
# reads them back (branch targets as numbers, padding dropped).
instructions() {
    objdump -d --no-show-raw-insn "$1" |
        awk -F'\t' 'NF >= 2 && $1 ~ /^ *[0-9a-f]+:$/ {print $2}' |
        sed -E 's/ *<[^>]*>//; s/ *#.*//; s/^(j[a-z]+|call|loop[a-z]*) +([0-9a-f]+)$/\1 0x\2/' |
        grep -vE '^(data16|cs|ds) |^nop'
}

# check_object OBJECT FAMILIES: fails on a fused multiply-add, and on any
# instruction that GNU as does not accept for -march=generic64+FAMILIES.
check_object() {
    local object=$1 families=$2
    instructions "$object" >"$work/code.s"
    [ -s "$work/code.s" ] || { echo "$object: no instructions found" >&2; exit 1; }
    if grep -E '^vf(n)?m(add|sub)' "$work/code.s"; then
        echo "$object: fused multiply-add above" >&2
        exit 1
    fi
    if ! as --64 -march="generic64+$families" "$work/code.s" -o "$work/code.o"; then
        echo "$object: instructions beyond $families above" >&2
        exit 1
    fi
    echo "$object: $(wc -l <"$work/code.s") instructions, none fused, none beyond $families"
}

# run_emulated PRESET: the workflow, then no skipped test of the AVX-512 set.
run_emulated() {
    local preset=$1
    echo "--- $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
    local object="build/$preset/linalg/CMakeFiles/detmath_linalg_objects.dir/src/isa/avx512.cpp.o"
    if objdump -d "$object" | grep -E '%zmm|%k[0-7]'; then
        echo "$object: AVX-512 registers above" >&2
        exit 1
    fi
    check_object "$object" avx2
    ctest --preset "$preset" -j "$(nproc)" | tee "$work/$preset.log"
    if sed -n '/^The following tests did not run:/,$p' "$work/$preset.log" | grep -i 'avx512'; then
        echo "$preset: tests of the AVX-512 set skipped above" >&2
        exit 1
    fi
    grep -q 'avx512' "$work/$preset.log"  # the AVX-512 tests are there at all
}

run_emulated emulate-avx512
run_emulated emulate-avx512-sanitize

echo "--- the emulated trig kernels on the fixed spread"
threads=$(( $(nproc) < 8 ? $(nproc) : 8 ))
cmake -S . -B build/trig-check-avx512 -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDETMATH_WARNINGS_AS_ERRORS=ON -DDETMATH_EMULATE_AVX512=ON -DDETMATH_BUILD_TRIG_CHECK=ON \
    -DDETMATH_BUILD_TESTS=OFF -DDETMATH_BUILD_DEMO=OFF >/dev/null
cmake --build build/trig-check-avx512 -j "$(nproc)" --target trig_check
build/trig-check-avx512/trig_check --every=4099 --threads="$threads" --functions=kernels |
    tee "$work/trig.log"
for form in trig_sin_n trig_cos_n trig_sincos_n; do
    grep -q "^$form avx512 vs the scalar function: .* 0 differ$" "$work/trig.log" ||
        { echo "no clean $form comparison of the AVX-512 set" >&2; exit 1; }
done

echo "--- the shipped AVX-512 object"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target linalg_public_tests
check_object build/default/linalg/CMakeFiles/detmath_linalg_objects.dir/src/isa/avx512.cpp.o \
    avx2+avx512f

echo "--- a CPU without AVX-512 reports the AVX-512 run skipped"
regex=$(ctest --preset default -R '^linalg_public\.kernels_avx512$' --show-only=json-v1 |
    jq -r '.tests[0].properties[] | select(.name == "SKIP_REGULAR_EXPRESSION") | .value[0]')
[ -n "$regex" ] || { echo "linalg_public.kernels_avx512 has no skip expression" >&2; exit 1; }
DETMATH_KERNELS=avx512 qemu-x86_64 -cpu Haswell build/default/tests/linalg_public_tests \
    >"$work/haswell.log" 2>&1 || { cat "$work/haswell.log"; exit 1; }
grep -qE "$regex" "$work/haswell.log" ||
    { cat "$work/haswell.log"; echo "the run did not report itself skipped" >&2; exit 1; }
echo "AVX-512 checks passed"
