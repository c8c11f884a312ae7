# Shared by the scripts of this folder; sourced, not run.

VELTO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages of a list (scripts/packages.txt unless another is named) that are missing, and nothing
# when none is. A list of armhf packages adds that architecture to the machine first.
install_packages() {
    local list=${1:-$VELTO_ROOT/scripts/packages.txt} wanted missing=()
    wanted=$(grep -v '^[[:space:]]*#' "$list" | tr -s ' \t' '\n' | grep .)
    if grep -q ':armhf$' <<<"$wanted" && ! dpkg --print-foreign-architectures | grep -qx armhf; then
        echo "Adding the armhf architecture"
        as_root dpkg --add-architecture armhf
    fi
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

# Configures a preset once and builds it, or only the targets named after it; a build that is up to date does
# nothing.
build_preset() {
    local preset=$1
    shift
    if [ ! -f "$VELTO_ROOT/build/$preset/build.ninja" ]; then
        cmake --preset "$preset" -S "$VELTO_ROOT" >/dev/null
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$VELTO_ROOT/build/$preset" --target "$@"
    else
        cmake --build "$VELTO_ROOT/build/$preset"
    fi
}

# Runs every fuzz target of build/fuzz side by side for the given seconds, each over a copy of its seeds and
# with a fixed seed, so that a run repeats the inputs of the last, and fails when one finds an input that
# crashes it: the input is kept and its path printed.
run_fuzzers() {
    local seconds=$1 work name target pids=() names=() failed=0 passed=0
    work=$(mktemp -d "${TMPDIR:-/tmp}/velto-fuzz.XXXXXX")
    for target in "$VELTO_ROOT"/build/fuzz/fuzz/*_fuzzer; do
        name=$(basename "$target" _fuzzer)
        mkdir -p "$work/$name/corpus" "$work/$name/crash"
        cp "$VELTO_ROOT/tests/fuzz/corpus/$name"/* "$work/$name/corpus/"
        TMPDIR="$work/$name" VELTO_DEBUG_FILE=/dev/null \
            ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            "$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -artifact_prefix="$work/$name/crash/" "$work/$name/corpus" >"$work/$name/log" 2>&1 &
        pids+=($!)
        names+=("$name")
    done
    for i in "${!pids[@]}"; do
        name=${names[$i]}
        if wait "${pids[$i]}"; then
            passed=$((passed + 1))
            echo "$name: $(grep -Eo '^Done [0-9]+ runs.*' "$work/$name/log" | tail -n 1)"
        else
            failed=$((failed + 1))
            echo "$name: FAILED; the input: $(ls "$work/$name/crash/"*)"
            tail -n 40 "$work/$name/log"
        fi
    done
    [ $failed -eq 0 ] && rm -rf "$work"
    echo "fuzz: $passed passed, $failed failed"
    [ $failed -eq 0 ]
}
