# Sourced by the scripts that run Windows programs under wine: a fresh wine prefix in a work
# folder of its own ($work), removed with the folder on exit, and `fail`.
#   wine_env NAME   the script's name for its messages
# Every program here is 64-bit. Where Debian's 32-bit wine is installed too, `wine` starts the
# 32-bit loader, whose `reg` reads the 32-bit view of the registry, so the 64-bit loader is run
# by its own path.
wine_env() {
    script_name=$1
    if [ -x /usr/lib/wine/wine64 ]; then
        wine=/usr/lib/wine/wine64
        export WINELOADER=$wine
    else
        wine=$(command -v wine64 || true)
    fi
    [ -n "$wine" ] || fail "the 64-bit wine is not installed (Debian: wine64)"
    wineserver=$(ls /usr/lib/wine/wineserver64 2>/dev/null || command -v wineserver || true)
    work=$(mktemp -d)
    export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap wine_cleanup EXIT
    local booted=$SECONDS
    # A first boot now and then fails on a loaded machine; a second one in a clean prefix is
    # enough. Wine's own words say why when both fail.
    if ! wine_boot; then
        echo "$script_name: wine could not set up its prefix; once more:" >&2
        tail -n 20 "$work/wineboot.log" >&2
        [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
        wine_boot || fail "wine could not set up its prefix:
$(tail -n 40 "$work/wineboot.log")"
    fi
    echo "$script_name: wine prefix ready in $((SECONDS - booted)) s"
}

# Boots the prefix with wine's error messages on, into $work/wineboot.log.
wine_boot() {
    WINEDEBUG=err+all "$wine" wineboot -i >"$work/wineboot.log" 2>&1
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
