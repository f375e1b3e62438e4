# The benchmark keeps building and running: every benchmark on tiny arrays
# for a moment each. No timing is checked here.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
apt_install libbenchmark-dev libglm-dev libeigen3-dev libcglm-dev
cmake --preset bench
cmake --build --preset bench
build/bench/bench/linalg_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >/tmp/bench-smoke.log
grep -q '^transform_n/detmath/37' /tmp/bench-smoke.log
build/bench/bench/trig_bench --benchmark_min_time=0.001 >/tmp/trig-bench-smoke.log
grep -q '^sin/100/detmath' /tmp/trig-bench-smoke.log
echo "benchmark smoke run passed ($(grep -c '/s$' /tmp/bench-smoke.log) benchmarks)"
