# The benchmark keeps building and running: every benchmark on tiny arrays
# for a moment each. No timing is checked here.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
apt_install libbenchmark-dev libglm-dev libeigen3-dev libcglm-dev python3-matplotlib util-linux
cmake --preset bench
cmake --build --preset bench
build/bench/bench/linalg_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >/tmp/bench-smoke.log
grep -q '^transform_n/detmath/37' /tmp/bench-smoke.log
echo "benchmark smoke run passed ($(grep -c '/s$' /tmp/bench-smoke.log) benchmarks)"

# The report script through the bench workflow's build preset, on tiny sizes
# with one repetition, into a folder of its own.
report=$(mktemp -d)
trap 'rm -rf "$report"; cmake --preset bench -DDETMATH_BENCH_REPORT_ARGS= >/dev/null' EXIT
cmake --preset bench "-DDETMATH_BENCH_REPORT_ARGS=--repetitions=1;--min-time=0.001;--sizes=16,37;--out=$report/out" >/dev/null
cmake --build --preset bench-report >"$report/log" 2>&1 || { tail -n 40 "$report/log"; exit 1; }
test -s "$report/out/results.md" && test -s "$report/out/throughput.png"
grep -q '^| `transform_n` | 37 |' "$report/out/results.md"
echo "benchmark report written by the bench-report build preset"
