# 64-bit Windows, cross-compiled with MinGW-w64: the demonstration's export
# table must list the four SDL-named functions, and the whole test suite runs
# under wine.
set -euo pipefail
source "$(dirname "$0")/../lib.sh"
apt_install g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine64

cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$(nproc)"

exe=build/mingw/demo/detmath-demo.exe
exports=$(x86_64-w64-mingw32-objdump -p "$exe" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/^[[:space:]]*\[ *[0-9]+\]/ {print $NF}' | sort | tr '\n' ' ')
echo "exported by $exe: $exports"
if [ "$exports" != "SDL_CreateMutex SDL_DestroyMutex SDL_mutexP SDL_mutexV " ]; then
    echo "expected exactly the four SDL-named functions in the export table" >&2
    exit 1
fi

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
