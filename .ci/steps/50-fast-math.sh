# SPDX-License-Identifier: MIT
# Everything built with -O3 -march=native -ffast-math in the global C and C++
# flags: the library's and the oracle's own flags must keep every rounding,
# and no executable or shared library of the project may carry the start-up
# code that -ffast-math links in to flush subnormals to zero.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# carries_ftz_startup FILE: whether FILE holds the start-up code.
carries_ftz_startup() {
    nm "$1" 2>/dev/null | grep -q ' set_fast_math$'
}

# The check itself first: a program linked with -ffast-math, and nothing to
# undo it, must be seen to carry the code.
echo 'int main(void) { return 0; }' >"$work/probe.c"
cc -O2 -ffast-math "$work/probe.c" -o "$work/probe"
if ! carries_ftz_startup "$work/probe"; then
    echo "the check does not see the start-up code in a program linked with -ffast-math" >&2
    exit 1
fi

cmake --workflow --preset test-fast-math

# The same flags with shared libraries: loading one must not change the
# floating-point mode of the process.
cmake --preset fast-math -B build/fast-math-shared -DBUILD_SHARED_LIBS=ON >/dev/null
cmake --build build/fast-math-shared --target detmath_linalg detmath_util demo

mapfile -t binaries < <(
    find build/fast-math/tests build/fast-math/demo build/fast-math-shared \
        -maxdepth 2 -type f \( -perm -u+x -o -name '*.so*' \) -not -name '*.cmake' |
        while read -r file; do
            [ "$(head -c 4 "$file")" = $'\x7fELF' ] && echo "$file"
        done
)
[ "${#binaries[@]}" -gt 0 ] || { echo "no binaries found" >&2; exit 1; }
for file in "${binaries[@]}"; do
    if carries_ftz_startup "$file"; then
        echo "$file was linked with the flush-to-zero start-up code" >&2
        exit 1
    fi
done
echo "fast-math build passed; no flush-to-zero start-up code in: ${binaries[*]}"
