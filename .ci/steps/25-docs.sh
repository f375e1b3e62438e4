# SPDX-License-Identifier: MIT
# The API reference builds with Doxygen's warnings as errors (anything
# public without a comment is one), every public header has its page, and
# every function, variable and macro the headers declare is in the index.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/lib.sh
apt_install doxygen python3

cmake --preset default >/dev/null
cmake --build --preset default --target docs
html=build/default/docs/html

# The inline forms' machinery (detmath/impl/) is not part of the interface:
# no page of its own is required.
mapfile -t headers < <(find include linalg/include util/include build/default/include \
    -path '*/detmath/*.h' -not -path '*/detmath/impl/*' -type f | sort)
status=0
for header in "${headers[@]}"; do
    page="$html/$(basename "$header" .h)_8h.html"
    [ -f "$page" ] || { echo "no page for $header" >&2; status=1; }
done
# Functions and variables marked DETMATH_API, and macros other than the
# include guards and the helpers of the inline forms, which exist only
# under GCC and Clang on x86-64 and AArch64 (Doxygen reads the portable
# branch; the public names those forms stand for are documented there).
inline_helpers='^DETMATH_(BARRIER|INLINE_ENABLED|INLINE_TRANSFORMS|IN|LANE|MODE_[A-Z_]+)$'
mapfile -t names < <(cat "${headers[@]}" |
    grep -oP 'DETMATH_API\b[^;(]*?\b\K\w+(?=\s*(\(|;))|^#define \K\w+' | grep -v '_H$' |
    grep -v -E "$inline_helpers" | sort -u)
for name in "${names[@]}"; do
    grep -q "<li>$name\b" "$html/globals.html" ||
        { echo "$name is not in the reference" >&2; status=1; }
done
[ "$status" -eq 0 ]
echo "API reference built: ${#headers[@]} headers, ${#names[@]} names, no warning"
