#!/usr/bin/env bash
# Runs the settings profile check (tests/profile), built for Windows in the tree of
# scripts/windows-build.sh, under wine with a Japanese locale: the program's settings reader must
# read what the Windows profile functions read, except where the check's table says why not, and
# what the program saves into a file written by a Windows program must stay readable to them.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
source scripts/wine-env.sh
script_name=ci-wine-settings
build=build-windows
[ -f "$build/CMakeCache.txt" ] || fail "no Windows build: run scripts/windows-build.sh"
cmake --build "$build" -j2 --target profile_check
exe=$(realpath "$build/tests/profile/profile_check.exe")
echo "ci-wine-settings: built in $((SECONDS - started)) s"

wine_env "$script_name"

mkdir "$work/files"
# A Japanese locale makes code page 932 wine's ANSI code page; wine needs no system locale for it.
(cd "$work/files" && LC_ALL=ja_JP.UTF-8 "$wine" "$exe") || fail "the profile check failed"
echo "ci-wine-settings: passed in $((SECONDS - started)) s"
