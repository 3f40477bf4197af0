#!/usr/bin/env bash
# Cross-builds the settings profile check (tests/profile) into build-windows-profile and runs it
# under wine with a Japanese locale: the program's settings reader must read what the Windows
# profile functions read, except where the check's table says why not, and what the program saves
# into a file written by a Windows program must stay readable to them.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
fail() {
    echo "ci-wine-settings: $*" >&2
    exit 1
}

cmake -S tests/profile -B build-windows-profile -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-windows-profile -j2 --target profile_check
exe=$(realpath build-windows-profile/profile_check.exe)
echo "ci-wine-settings: built in $((SECONDS - started)) s"

wine=$(command -v wine64 || command -v wine || true)
[ -n "$wine" ] || fail "wine is not installed (Debian: wine wine64)"
wineserver=$(command -v wineserver || ls /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver 2>/dev/null | head -n1)

work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    [ -z "$wineserver" ] || "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
booted=$SECONDS
"$wine" wineboot -i >/dev/null 2>&1
echo "ci-wine-settings: wine prefix ready in $((SECONDS - booted)) s"

mkdir "$work/files"
# A Japanese locale makes code page 932 wine's ANSI code page; wine needs no system locale for it.
(cd "$work/files" && LC_ALL=ja_JP.UTF-8 "$wine" "$exe") || fail "the profile check failed"
echo "ci-wine-settings: passed in $((SECONDS - started)) s"
