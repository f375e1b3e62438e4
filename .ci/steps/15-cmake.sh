# SPDX-License-Identifier: MIT
# What a CMake user relies on: BUILD_TESTING=OFF turns the tests off; the
# demonstration builds and runs without GoogleTest; without GoogleTest the
# tests stop the configuration with one clear message; a compiler older than
# the supported ones stops it with the version needed; a FetchContent parent
# that installs its own targets can link detmath, and put it into a shared
# object of its own; a configure without a build type builds Release, and a
# parent's Debug build still compiles the math library optimised; the
# README's table lists every DETMATH_ option.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# GoogleTest made unfindable, as on a machine without it.
no_gtest=(--no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DDETMATH_GTEST_SOURCE="$work/no-googletest")

echo "--- BUILD_TESTING=OFF and DETMATH_BUILD_TESTS=OFF"
for switch in -DBUILD_TESTING=OFF -DDETMATH_BUILD_TESTS=OFF; do
    cmake --preset default -B "$work/switch" "$switch" "${no_gtest[@]}" >/dev/null
    [ ! -e "$work/switch/tests" ] || { echo "$switch: the tests were configured" >&2; exit 1; }
    rm -rf "$work/switch"
done
cmake --preset default -B "$work/on" >/dev/null
[ -e "$work/on/tests" ] || { echo "the tests are not on by default" >&2; exit 1; }

echo "--- the demonstration without GoogleTest"
cmake --preset demo -B "$work/demo" "${no_gtest[@]}" >/dev/null
cmake --build "$work/demo" --target demo
"$work/demo/demo/detmath-demo" | diff -u tests/demo/expected_output.txt -

echo "--- the tests without GoogleTest"
if cmake --preset default -B "$work/gtest" "${no_gtest[@]}" >"$work/gtest.log" 2>&1; then
    echo "configured although GoogleTest is missing" >&2
    exit 1
fi
for hint in "apt-get install libgtest-dev" "-DDETMATH_BUILD_TESTS=OFF"; do
    tr -s ' \n' ' ' <"$work/gtest.log" | grep -qF -- "$hint" ||
        { cat "$work/gtest.log"; echo "the message does not say '$hint'" >&2; exit 1; }
done

echo "--- a compiler older than the supported ones"
# g++ 12 made to report itself as GCC 11.
mkdir -p "$work/old"
printf '#!/bin/sh\nexec g++ -U__GNUC__ -D__GNUC__=11 "$@"\n' >"$work/old/g++"
chmod +x "$work/old/g++"
if cmake -S . -B "$work/old/build" -G Ninja -DCMAKE_CXX_COMPILER="$work/old/g++" \
    >"$work/old.log" 2>&1; then
    echo "configured with GCC 11" >&2
    exit 1
fi
tr -s ' \n' ' ' <"$work/old.log" | grep -qF "detmath needs GCC 12" ||
    { cat "$work/old.log"; echo "no message naming the version needed" >&2; exit 1; }

echo "--- a FetchContent parent that installs its own targets"
# Built without the compiler's default PIE code, so that only
# CMAKE_POSITION_INDEPENDENT_CODE makes detmath's static objects fit into
# the parent's shared object.
no_pie=(-DCMAKE_C_FLAGS=-fno-pie -DCMAKE_CXX_FLAGS=-fno-pie -DCMAKE_EXE_LINKER_FLAGS=-no-pie)
cmake -S tests/fetchcontent -B "$work/parent" -G Ninja -DDETMATH_SOURCE_DIR="$root" \
    "${no_pie[@]}" >/dev/null
cmake --build "$work/parent"
cmake --install "$work/parent" --prefix "$work/parent-install" >/dev/null
cmake -S tests/fetchcontent/app -B "$work/app" -G Ninja \
    -DCMAKE_PREFIX_PATH="$work/parent-install" "${no_pie[@]}" >/dev/null
cmake --build "$work/app"
ctest --test-dir "$work/app" --output-on-failure

echo "--- an optimised build by default"
# A plain configure of the project builds Release, and says so.
cmake -S . -B "$work/plain" -G Ninja -DDETMATH_BUILD_TESTS=OFF >"$work/plain.log"
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$work/plain/CMakeCache.txt" ||
    { echo "a plain configure does not build Release" >&2; exit 1; }
grep -qF "building Release" "$work/plain.log" || { echo "a plain configure does not say so" >&2; exit 1; }
# As a subproject, the math library is compiled optimised in the parent's
# Debug build and in one without a build type, unless the option is off.
linalg_command() {
    python3 -c 'import json, sys
print(next(c["command"] for c in json.load(open(sys.argv[1]))
           if c["file"].endswith("linalg/src/api/linalg.cpp")))' "$1/compile_commands.json"
}
for build_type in "" Debug; do
    cmake -S tests/fetchcontent -B "$work/sub-$build_type" -G Ninja -DDETMATH_SOURCE_DIR="$root" \
        -DCMAKE_BUILD_TYPE="$build_type" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
    linalg_command "$work/sub-$build_type" | grep -qE -- '-O[23]( |$)' ||
        { echo "subproject, build type '$build_type': the math library is not optimised" >&2; exit 1; }
done
cmake -S tests/fetchcontent -B "$work/sub-off" -G Ninja -DDETMATH_SOURCE_DIR="$root" \
    -DCMAKE_BUILD_TYPE=Debug -DDETMATH_OPTIMISE_ALWAYS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if linalg_command "$work/sub-off" | grep -qE -- '-O[1-3s]( |$)'; then
    echo "DETMATH_OPTIMISE_ALWAYS=OFF: the math library is still optimised in a Debug build" >&2
    exit 1
fi

echo "--- the README's table of options"
# Options and cache variables of the project itself, not of the consumer
# projects in tests/.
mapfile -t options < <(git ls-files 'CMakeLists.txt' '*/CMakeLists.txt' '*.cmake' |
    grep -v -E '^tests/(consumer|fetchcontent)/' | xargs grep -hPzo '(?<=option\()DETMATH_\w+|(?<=set\()DETMATH_\w+(?=[^)]*\bCACHE\b)' |
    tr '\0' '\n' | sort -u)
status=0
for option in "${options[@]}"; do
    grep -q "^| \`$option\` |" README.md || { echo "README: no row for $option" >&2; status=1; }
done
[ "$status" -eq 0 ]
echo "CMake conventions hold (${#options[@]} options in the README)"
