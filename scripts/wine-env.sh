# Sourced by the scripts that run Windows programs under wine: a fresh wine prefix in a work
# folder of its own ($work), removed with the folder on exit, and `fail`.
#   wine_env NAME   the script's name for its messages
wine_env() {
    script_name=$1
    wine=$(command -v wine64 || command -v wine || true)
    [ -n "$wine" ] || fail "wine is not installed (Debian: wine wine64)"
    wineserver=$(command -v wineserver || ls /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver 2>/dev/null | head -n1)
    work=$(mktemp -d)
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap wine_cleanup EXIT
    local booted=$SECONDS
    "$wine" wineboot -i >/dev/null 2>&1
    echo "$script_name: wine prefix ready in $((SECONDS - booted)) s"
}

wine_cleanup() {
    [ -z "${wineserver:-}" ] || "$wineserver" -k 2>/dev/null || true
    [ -z "${xvfb_pid:-}" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "${work:-}" ] || rm -rf "$work"
}

fail() {
    echo "${script_name:-wine}: $*" >&2
    exit 1
}
