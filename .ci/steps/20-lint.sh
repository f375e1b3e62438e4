# clang-format and clang-tidy must be clean.
set -euo pipefail
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
clang-format --dry-run -Werror "${sources[@]}"
mapfile -t units < <(git ls-files '*.cpp' | grep -v -E '^(fuzz|bench)/')
run-clang-tidy-14 -quiet -p build/default "${units[@]/#/$PWD/}" >/tmp/clang-tidy.log 2>&1 || {
    cat /tmp/clang-tidy.log
    exit 1
}
echo "clang-format and clang-tidy clean"
