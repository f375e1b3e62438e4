# SPDX-License-Identifier: MIT
# The API reference builds with Doxygen's warnings as errors (anything
# public without a comment is one), every public header and every page of
# docs/ has its page, and every function, variable and macro the headers
# declare is in the index. The front page, docs/index.md, names every public
# header and none of the claims about the library that it once made wrongly.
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

# Every page of docs/ (index.md is the main page): md_docs_<path>.html.
mapfile -t pages < <(find docs -name '*.md' ! -path docs/index.md | sort)
for page in "${pages[@]}"; do
    html_page="$html/md_$(echo "${page%.md}" | tr '/' '_').html"
    [ -f "$html_page" ] || { echo "no page for $page" >&2; status=1; }
done

# Doxygen names the sections of a page by number, so a link to a section of
# another page would be broken in the reference: link to the page.
if grep -rn -E '\]\([^)]*\.md#' docs; then
    echo "docs: a link to a section of another page (link to the page itself)" >&2
    status=1
fi

# The front page names every public header: <detmath/name.h>, and the folder
# detmath/impl/ for the inline forms' machinery inside it.
front=docs/index.md
for header in "${headers[@]}"; do
    name=${header#*/detmath/}
    case "$name" in
        impl/*) grep -qF 'detmath/impl/' "$front" ||
                    { echo "$front does not name detmath/impl/ ($header)" >&2; status=1; } ;;
        *) grep -qF "<detmath/$name>" "$front" ||
               { echo "$front does not name <detmath/$name>" >&2; status=1; } ;;
    esac
done
# Claims that contradict the headers (<detmath/linalg.h> holds the rules):
# every computed NaN is 0x7FC00000, the results do not depend on the
# floating-point mode, and arrays may overlap wherever a comment allows.
stale_claims=(
    'bits of a NaN.*those the processor produces'
    'the processor produces'
    'results differ in general'
    'a result differs only where'
    'either the same array or do not overlap'
    'same array or disjoint'
)
for claim in "${stale_claims[@]}"; do
    if grep -n -i -E "$claim" "$front" docs/guide.md; then
        echo "docs: a claim the library does not keep ('$claim')" >&2
        status=1
    fi
done
grep -qF 0x7FC00000 "$front" || { echo "$front does not state the NaN rule (0x7FC00000)" >&2; status=1; }
[ "$status" -eq 0 ]
echo "API reference built: ${#headers[@]} headers, ${#names[@]} names, ${#pages[@]} pages beside the front page, no warning"
