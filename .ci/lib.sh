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
        apt-get update -qq
        mkdir -p "$(dirname "$marker")"
        touch "$marker"
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
