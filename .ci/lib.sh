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
    if [ ! -e /tmp/.detmath-apt-updated ]; then
        apt-get update -qq
        touch /tmp/.detmath-apt-updated
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
