# SPDX-License-Identifier: MIT
# clang-format and clang-tidy must be clean on every tracked source, with
# the compile commands of the default build.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install clang-format clang-tidy-14
log=$(mktemp)
trap 'rm -f "$log"' EXIT

mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
cmake --preset default >/dev/null
mapfile -t units < <(git ls-files '*.cpp' | grep -v -E '^(fuzz|bench)/')
run-clang-tidy-14 -quiet -p build/default "${units[@]/#/$PWD/}" >"$log" 2>&1 || {
    cat "$log"
    exit 1
}
echo "clang-format and clang-tidy clean"
