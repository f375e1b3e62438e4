# SPDX-License-Identifier: MIT
# The installed package, used the ways a consumer would: find_package against
# installed static and shared trees, from a C and C++ project and from a
# C-only one (no C++ compiler enabled), add_subdirectory of the source tree,
# and plain pkg-config for the C program. Every consumer program is built
# with -Wall -Wextra -Werror -pedantic and run. No installed library may need
# the C++ runtime.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install pkg-config

root=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

consumer() {  # consumer <name> <cmake arguments...>
    local name=$1
    shift
    echo "--- consumer: $name"
    cmake -S tests/consumer -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$work/$name"
    ctest --test-dir "$work/$name" --output-on-failure
}

for kind in default shared; do
    cmake --preset "$kind" >/dev/null
    cmake --build --preset "$kind"
    cmake --install "build/$kind" --prefix "$work/install-$kind" >/dev/null
done

echo "--- installed headers"
for kind in default shared; do
    check_installed_headers "$work/install-$kind/include"
done

echo "--- undefined symbols of the installed libraries"
mapfile -t libraries < <(find "$work/install-default/lib" "$work/install-shared/lib" \
    -maxdepth 1 -type f \( -name 'libdetmath_*.a' -o -name 'libdetmath_*.so.*' \) | sort)
[ "${#libraries[@]}" -eq 4 ] || { echo "expected 4 libraries, found: ${libraries[*]}" >&2; exit 1; }
check_no_cxx_runtime "${libraries[@]}"

consumer find-static -DCMAKE_PREFIX_PATH="$work/install-default"
consumer find-static-c-only -DCONSUMER_CXX=OFF -DCMAKE_PREFIX_PATH="$work/install-default"
# No run path points into the temporary prefix: the loader is told instead.
LD_LIBRARY_PATH="$work/install-shared/lib" consumer find-shared \
    -DCMAKE_PREFIX_PATH="$work/install-shared"
LD_LIBRARY_PATH="$work/install-shared/lib" consumer find-shared-c-only \
    -DCONSUMER_CXX=OFF -DCMAKE_PREFIX_PATH="$work/install-shared"
consumer subdirectory -DDETMATH_SOURCE_DIR="$root"

# Plain pkg-config --libs, as meson and autotools ask for it, and the C
# compiler alone: the static libraries need nothing the C compiler does not
# link by itself.
echo "--- pkg-config"
mkdir -p "$work/pc"
cp "$work/find-static/generated/all_headers.h" "$work/pc/"
for kind in default shared; do
    prefix="$work/install-$kind"
    export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
    # detmath.pc stands for both libraries' files.
    for query in "detmath" "--static detmath-linalg detmath-util"; do
        mapfile -t flags < <(pkg-config --cflags --libs $query | tr ' ' '\n' | grep -v '^$')
        echo "pkg-config $query ($kind): ${flags[*]}"
        cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$work/pc" tests/consumer/consumer.c \
            "${flags[@]}" -o "$work/pc/consumer-$kind"
        LD_LIBRARY_PATH="$prefix/lib" "$work/pc/consumer-$kind"
    done
done
echo "package checks passed"
