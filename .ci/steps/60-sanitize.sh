# SPDX-License-Identifier: MIT
# The whole test suite under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer: any report stops the test that caused it and
# fails it. Then the demonstration of the ordinary build under valgrind,
# which sees the uninstrumented code and the real C library.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install valgrind

cmake --workflow --preset test-sanitize

cmake --preset default >/dev/null
cmake --build --preset default --target demo
output=$(mktemp)
trap 'rm -f "$output"' EXIT
valgrind --quiet --error-exitcode=1 --leak-check=full \
    build/default/demo/detmath-demo >"$output"
diff -u tests/demo/expected_output.txt "$output"
echo "sanitizers and valgrind clean"
