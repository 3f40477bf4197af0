#!/usr/bin/env bash
# Runs the Win32 driver's own code under wine: cross-builds GoogleTest (from Debian's source in
# /usr/src/googletest, package googletest) and the wire-trace tests (link and chips) for Windows
# with MinGW-w64, where the driver under test is the Win32 driver with the simulated bench
# answering its system calls, and checks the same traces as on Linux. Everything is built in
# build-windows-tests; no Qt needed. Fails when a test fails or none ran.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
source scripts/wine-env.sh
script_name=ci-wine-driver
step() {  # step NAME COMMAND...: runs the command and prints how long it took
    local name=$1 begun=$SECONDS
    shift
    "$@"
    echo "ci-wine-driver: $name in $((SECONDS - begun)) s"
}

out=build-windows-tests
toolchain=$PWD/cmake/mingw-w64.cmake
[ -f /usr/src/googletest/CMakeLists.txt ] || fail "no GoogleTest source (Debian: googletest)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || fail "no MinGW-w64 (Debian: g++-mingw-w64-x86-64)"

build_googletest() {
    cmake -S /usr/src/googletest -B "$out/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$out/googletest-install" >/dev/null
    cmake --build "$out/googletest" -j2 >/dev/null
    cmake --install "$out/googletest" >/dev/null
}
build_tests() {
    cmake -S . -B "$out/pellam" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DPELLAM_BUILD_GUI=OFF -DPELLAM_BUILD_TESTS=ON -DPELLAM_BUILD_BENCH=OFF \
        -DGTest_DIR="$PWD/$out/googletest-install/lib/cmake/GTest" >/dev/null
    cmake --build "$out/pellam" -j2 --target test_link test_chips
}
# A later run reuses what an earlier one installed.
[ -f "$out/googletest-install/lib/cmake/GTest/GTestConfig.cmake" ] ||
    step "GoogleTest for MinGW-w64 built" build_googletest
step "trace tests for Windows built" build_tests

wine_env "$script_name"

# run_suite NAME: runs tests/NAME/test_NAME.exe under wine; adds its count to `passed`.
passed=0
run_suite() {
    local exe code=0 ran
    exe=$(realpath "$out/pellam/tests/$1/test_$1.exe")
    (cd "$work" && "$wine" "$exe" --gtest_color=no) >"$work/$1.out" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "the $1 tests failed under wine (exit $code):
$(grep -E '^\[  FAILED  \]|Failure|Expected|Which is|Value of|Actual' "$work/$1.out" ||
        tail -n 40 "$work/$1.out")"
    ran=$(sed -nE 's/^\[==========\] ([0-9]+) tests? from .* ran\..*/\1/p' "$work/$1.out")
    [ "${ran:-0}" -gt 0 ] || fail "no $1 test ran under wine: $(tail -n 20 "$work/$1.out")"
    echo "ci-wine-driver: $ran $1 tests passed"
    passed=$((passed + ran))
}
step "link tests run" run_suite link
grep -q '^\[       OK \] Win32Driver\.' "$work/link.out" || fail "the Win32 driver's own tests did not run"
step "chips tests run" run_suite chips

echo "ci-wine-driver: $passed tests passed under wine through the Win32 driver" \
    "in $((SECONDS - started)) s"
