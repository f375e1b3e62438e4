# SPDX-License-Identifier: MIT
# Sourced by the steps in .ci/steps/.

# apt_install PACKAGE...: installs what is missing, refreshing the package
# lists once per CI run.
apt_install() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ "${#missing[@]}" -eq 0 ] && return 0
    # Once per CI run (.ci/run sets DETMATH_CI_STATE); once per shell for a
    # step run by hand.
    local marker="${DETMATH_CI_STATE:-/tmp/detmath-ci-$$}/apt-updated"
    if [ ! -e "$marker" ]; then
        apt-get -o DPkg::Lock::Timeout=600 update -qq
        mkdir -p "$(dirname "$marker")"
        touch "$marker"
    fi
    # Another install on the machine (a second checkout's steps) holds the
    # package lock for a while: wait for it rather than fail.
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -qq --no-install-recommends "${missing[@]}"
}

# check_no_cxx_runtime LIBRARY...: fails, naming each symbol and the object
# that needs it, when an installed static (.a) or shared (.so) library needs
# anything of the C++ runtime: a mangled name, a __cxa_/__gxx_ ABI function
# (those the C library itself provides excepted), an _Unwind_ function, or,
# for a shared library, a C++ runtime library among its dependencies.
check_no_cxx_runtime() {
    local library found status=0
    # Reads "symbol [where]" lines; prints those the C++ runtime would provide.
    local filter='$1 ~ /^(_Z|__cxa_|__gxx_|_Unwind_|__dynamic_cast)/ &&
                  $1 !~ /^__cxa_(atexit|finalize|thread_atexit_impl)$/ {print "  " $0}'
    for library in "$@"; do
        case "$library" in
            *.a)
                # Undefined in some member and defined in none.
                found=$({ nm -g --defined-only "$library" | awk 'NF == 3 {print "D", $3}'
                          nm -A -g --undefined-only "$library" | awk '{print "U", $NF, $1}'; } |
                    awk '$1 == "D" {defined[$2] = 1; next}
                         !($2 in defined) {sub(/:$/, "", $3); n = split($3, p, ":")
                                           print $2, "(" p[n] ")"}' |
                    sort -u | awk "$filter")
                ;;
            *)
                found=$(nm -D --undefined-only "$library" | awk '{sub(/@.*/, "", $NF); print $NF}' |
                    awk "$filter"
                    readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(lib\(stdc++\|c++\|c++abi\|supc++\|gcc_s\)[.].*\)\]/  needs \1/p')
                ;;
        esac
        if [ -n "$found" ]; then
            echo "$library needs the C++ runtime:" >&2
            echo "$found" >&2
            status=1
        else
            echo "$library: needs no C++ runtime"
        fi
    done
    return "$status"
}

# check_installed_headers INCLUDE_DIR: fails, naming each one, when a public
# header of the source tree (include/, linalg/include/, util/include/, the
# inline forms' machinery in detmath/impl/ among them) is not installed under
# INCLUDE_DIR at the same path. Run from the source tree's root.
check_installed_headers() {
    local installed=$1 dir header status=0 count=0
    for dir in include linalg/include util/include; do
        while IFS= read -r header; do
            count=$((count + 1))
            if [ ! -f "$installed/$header" ]; then
                echo "$header is not installed in $installed" >&2
                status=1
            fi
        done < <(cd "$dir" && find detmath -name '*.h' -type f | sort)
    done
    [ -n "$(find "$installed/detmath/impl" -name '*.h' -type f 2>/dev/null)" ] ||
        { echo "no detmath/impl/ headers in $installed" >&2; status=1; }
    [ "$status" -eq 0 ] && echo "$count public headers installed in $installed"
    return "$status"
}
