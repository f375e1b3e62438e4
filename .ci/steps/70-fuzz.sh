# SPDX-License-Identifier: MIT
# Every fuzz target for a bounded time (DETMATH_FUZZ_SECONDS, 60 by default),
# all at once, each on a scratch copy of its seed corpus fuzz/corpus/<name>/,
# so that the inputs it discovers stay out of the repository. A finding
# fails the step; the input that caused it is kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install clang-14 libclang-rt-14-dev

seconds="${DETMATH_FUZZ_SECONDS:-60}"
cmake --workflow --preset fuzz

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
findings=build/fuzz/findings
mkdir -p "$findings"

# fuzz NAME: runs one target; its exit status says whether it found nothing.
fuzz() {
    local name=$1
    cp -r "fuzz/corpus/$name" "$scratch/$name"
    # libFuzzer stops itself after -max_total_time; timeout(1) is the
    # backstop should it ever not.
    timeout --kill-after=10 $((seconds + 120)) "build/fuzz/fuzz/fuzz_$name" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1
}

names=()
pids=()
for seeds in fuzz/corpus/*/; do
    name=$(basename "$seeds")
    fuzz "$name" &
    names+=("$name")
    pids+=("$!")
done
status=0
for i in "${!names[@]}"; do
    name=${names[$i]}
    log="$scratch/$name.log"
    if wait "${pids[$i]}"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz_$name: $runs inputs in ${seconds} s, no finding"
    else
        echo "fuzz_$name: FAILED"
        tail -n 60 "$log"
        status=1
    fi
done
exit "$status"
