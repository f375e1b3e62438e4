# The installed package, used the three ways a consumer would: find_package
# against installed static and shared trees, add_subdirectory of the source
# tree, and pkg-config for the C program. The consumer is built with
# -Wall -Wextra -Werror -pedantic and run.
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

consumer find-static -DCMAKE_PREFIX_PATH="$work/install-default"
# No run path points into the temporary prefix: the loader is told instead.
LD_LIBRARY_PATH="$work/install-shared/lib" consumer find-shared \
    -DCMAKE_PREFIX_PATH="$work/install-shared"
consumer subdirectory -DDETMATH_SOURCE_DIR="$root"

echo "--- pkg-config"
mkdir -p "$work/pc"
cp "$work/find-static/generated/all_headers.h" "$work/pc/"
for kind in default shared; do
    prefix="$work/install-$kind"
    export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
    # A static library needs the private libraries (the C++ runtime) too.
    static=$([ "$kind" = default ] && echo --static || true)
    mapfile -t flags < <(pkg-config $static --cflags --libs detmath-linalg detmath-util | tr ' ' '\n' | grep -v '^$')
    echo "pkg-config ($kind): ${flags[*]}"
    cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$work/pc" tests/consumer/consumer.c \
        "${flags[@]}" -o "$work/pc/consumer-$kind"
    LD_LIBRARY_PATH="$prefix/lib" "$work/pc/consumer-$kind"
done
echo "package checks passed"
