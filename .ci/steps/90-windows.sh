# SPDX-License-Identifier: MIT
# 64-bit Windows, cross-compiled with MinGW-w64: the whole test suite runs
# under wine, the check that the demonstration's export table lists exactly
# the four SDL-named functions included.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64

cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)"

# A fresh wine configuration, made before the tests start: making it takes
# longer than listing a test program's tests may.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k >/dev/null 2>&1 || true; "$wineserver" -w || true; rm -rf "$WINEPREFIX"' EXIT
/usr/lib/wine/wine64 wineboot --init
"$wineserver" -w
# Wine's own start-up sometimes fails under load, so a test that fails is
# run once more before it counts as failed.
ctest --preset mingw -j 4 --repeat until-pass:2
echo "windows build passed"
