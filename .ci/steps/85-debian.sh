# SPDX-License-Identifier: MIT
# The Debian packages: built from a copy of the tracked tree with
# dpkg-buildpackage (the whole test suite runs inside, for the static and the
# shared build), lintian without errors, installed, and the consumer project
# built against the system's package alone: CMake (also as a C-only
# project), plain pkg-config, no run path or LD_LIBRARY_PATH. The packages
# are removed again at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install debhelper dpkg-dev lintian cmake ninja-build g++ libgtest-dev pkg-config

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
changelog=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$changelog" != "$version" ]; then
    echo "debian/changelog is at $changelog, the project at $version: add an entry (dch -v $version)" >&2
    exit 1
fi

work=$(mktemp -d)
packages=(libdetmath-dev libdetmath1)
remove_packages() { dpkg -r "${packages[@]}" >/dev/null 2>&1 || true; }
trap 'remove_packages; rm -rf "$work"' EXIT
remove_packages  # a copy left installed by an earlier run would hide the one built now

mkdir "$work/detmath"
git ls-files -z | tar --null -T - -cf - | tar -C "$work/detmath" -xf -
echo "--- dpkg-buildpackage"
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
(cd "$work/detmath" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b) \
    >"$work/build.log" 2>&1 || { tail -n 80 "$work/build.log"; exit 1; }
grep -E '^100% tests passed' "$work/build.log"

echo "--- lintian"
lintian --fail-on error --info "$work"/detmath_*.changes

echo "--- installed"
dpkg -i "$work"/libdetmath1_*.deb "$work"/libdetmath-dev_*.deb >/dev/null
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg -L "${packages[@]}" | grep -E "^/usr/(include/detmath/|lib/$multiarch/)" | sort
check_installed_headers /usr/include
check_no_cxx_runtime /usr/lib/"$multiarch"/libdetmath_*.a /usr/lib/"$multiarch"/libdetmath_*.so.*.*

for languages in "C and C++:ON" "C only:OFF"; do
    echo "--- consumer against the system package (${languages%%:*})"
    build="$work/consumer-${languages##*:}"
    cmake -S tests/consumer -B "$build" -G Ninja -DCONSUMER_CXX="${languages##*:}" >/dev/null
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure
done
echo "--- plain pkg-config against the system package"
cp "$work/consumer-ON/generated/all_headers.h" "$work/"
# shellcheck disable=SC2046  # pkg-config's words are separate arguments
cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$work" tests/consumer/consumer.c \
    $(pkg-config --cflags --libs detmath) -o "$work/consumer-pc"
echo "--- the static archives, with the C compiler alone"
cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$work" tests/consumer/consumer.c \
    /usr/lib/"$multiarch"/libdetmath_linalg.a /usr/lib/"$multiarch"/libdetmath_util.a -lm \
    -o "$work/consumer-static"
"$work/consumer-static"
"$work/consumer-pc"
echo "--- the static archives, with the C compiler alone"
cc -std=c99 -Wall -Wextra -Werror -pedantic -I"$work" tests/consumer/consumer.c \
    /usr/lib/"$multiarch"/libdetmath_linalg.a /usr/lib/"$multiarch"/libdetmath_util.a -lm \
    -o "$work/consumer-static"
"$work/consumer-static"
echo "Debian packages built, lintian clean of errors, installed and used"
