# Shared by the scripts of this folder; sourced, not run.

VELTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of scripts/packages.txt that are missing, and nothing when none is.
install_packages() {
    local wanted missing=()
    wanted=$(grep -v '^[[:space:]]*#' "$VELTO_ROOT/scripts/packages.txt" | tr -s ' \t' '\n' | grep .)
    for pkg in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures a preset once and builds it; a build that is up to date does nothing.
build_preset() {
    local preset=$1
    if [ ! -f "$VELTO_ROOT/build/$preset/build.ninja" ]; then
        cmake --preset "$preset" -S "$VELTO_ROOT" >/dev/null
    fi
    cmake --build "$VELTO_ROOT/build/$preset"
}
