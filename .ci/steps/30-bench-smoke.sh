# The benchmark keeps building and running: every benchmark on tiny arrays
# for a moment each. No timing is checked here.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install libbenchmark-dev libglm-dev libeigen3-dev libcglm-dev
log=$(mktemp)
trig_log=$(mktemp)
trap 'rm -f "$log" "$trig_log"' EXIT

cmake --preset bench
cmake --build --preset bench
build/bench/bench/linalg_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >"$log"
grep -q '^transform_n/detmath/37' "$log"
grep -q '^transform_n@16/detmath/37' "$log"
build/bench/bench/trig_bench --benchmark_min_time=0.001 >"$trig_log"
grep -q '^sin/100/detmath' "$trig_log"
echo "benchmark smoke run passed ($(grep -c '/s$' "$log") + $(grep -c '/s$' "$trig_log") benchmarks)"
