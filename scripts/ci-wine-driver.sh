#!/usr/bin/env bash
# Runs the Win32 driver's own code under wine: the wire-trace tests (link and chips), built for
# Windows in the tree of scripts/windows-build.sh, where the driver under test is the Win32 driver
# with the simulated bench answering its system calls, must give the same traces as on Linux.
# Fails when a test fails or none ran.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
source scripts/wine-env.sh
script_name=ci-wine-driver
build=build-windows
[ -f "$build/CMakeCache.txt" ] || fail "no Windows build: run scripts/windows-build.sh"
cmake --build "$build" -j2 --target test_link test_chips
echo "ci-wine-driver: trace tests for Windows built in $((SECONDS - started)) s"

wine_env "$script_name"

# run_suite NAME: runs tests/NAME/test_NAME.exe under wine; adds its count to `passed`.
passed=0
run_suite() {
    local exe code=0 ran begun=$SECONDS
    exe=$(realpath "$build/tests/$1/test_$1.exe")
    (cd "$work" && "$wine" "$exe" --gtest_color=no) >"$work/$1.out" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "the $1 tests failed under wine (exit $code):
$(grep -E '^\[  FAILED  \]|Failure|Expected|Which is|Value of|Actual' "$work/$1.out" ||
        tail -n 40 "$work/$1.out")"
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$work/$1.out")
    [ "${ran:-0}" -gt 0 ] || fail "no $1 test ran under wine: $(tail -n 20 "$work/$1.out")"
    echo "ci-wine-driver: $ran $1 tests passed in $((SECONDS - begun)) s"
    passed=$((passed + ran))
}
run_suite link
grep -q '^\[       OK \] Win32Driver\.' "$work/link.out" || fail "the Win32 driver's own tests did not run"
run_suite chips

echo "ci-wine-driver: $passed tests passed under wine through the Win32 driver" \
    "in $((SECONDS - started)) s"
