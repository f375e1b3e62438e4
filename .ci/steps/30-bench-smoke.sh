# SPDX-License-Identifier: MIT
# The benchmark keeps building and running: every benchmark on tiny arrays
# for a moment each; then the report script through the bench workflow's
# build preset, on tiny sizes with one repetition, into a folder of its own.
# No timing is checked here.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install libbenchmark-dev libglm-dev libeigen3-dev libcglm-dev python3-matplotlib util-linux
work=$(mktemp -d)
trap 'rm -rf "$work"; cmake --preset bench -DDETMATH_BENCH_REPORT_ARGS= >/dev/null' EXIT
log="$work/smoke.log"

cmake --preset bench
cmake --build --preset bench
build/bench/bench/linalg_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >"$log"
grep -q '^transform_n/detmath/37' "$log"
grep -q '^transform_n@16/detmath/37' "$log"
grep -q '^inverse/detmath/37' "$log"
build/bench/bench/trig_bench --benchmark_min_time=0.001 >"$work/trig.log"
grep -q '^sin/100/detmath' "$work/trig.log"
build/bench/bench/mathf_bench --benchmark_min_time=0.001 >"$work/mathf.log"
grep -q '^pow_n/4096/detmath' "$work/mathf.log"
shared=build/bench/bench/shared-linalg/linalg/libdetmath_linalg.so
build/bench/bench/inverse_ab --rounds=2 --count=37 "$shared" >"$work/inverse_ab.log"
grep -q "^$shared .* the fastest peer" "$work/inverse_ab.log"
echo "benchmark smoke run passed ($(grep -c '/s$' "$log") + $(grep -c '/s$' "$work/trig.log") + $(grep -c '/s$' "$work/mathf.log") benchmarks)"

cmake --preset bench \
    "-DDETMATH_BENCH_REPORT_ARGS=--repetitions=1;--min-time=0.001;--sizes=16,37;--out=$work/out" \
    >/dev/null
cmake --build --preset bench-report >"$work/report.log" 2>&1 ||
    { tail -n 40 "$work/report.log"; exit 1; }
test -s "$work/out/results.md" && test -s "$work/out/throughput.png"
grep -q '^| `transform_n` | 37 |' "$work/out/results.md"
echo "benchmark report written by the bench-report build preset"
