# The benchmark keeps building and running: every benchmark on tiny arrays
# for a moment each. No timing is checked here.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
apt_install libbenchmark-dev libglm-dev libeigen3-dev libcglm-dev
cmake --preset bench
cmake --build --preset bench
build/bench/bench/linalg_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >/tmp/bench-smoke.log
grep -q '^transform_n/detmath/37' /tmp/bench-smoke.log
echo "benchmark smoke run passed ($(grep -c '/s$' /tmp/bench-smoke.log) benchmarks)"
build/bench/bench/geometry_bench --detmath_sizes=16,37 --benchmark_min_time=0.001 >/tmp/geometry-bench-smoke.log
grep -q '^inverse/detmath/37' /tmp/geometry-bench-smoke.log
echo "geometry benchmark smoke run passed ($(grep -c '/s$' /tmp/geometry-bench-smoke.log) benchmarks)"
