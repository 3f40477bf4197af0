#!/usr/bin/env bash
# Runs the cross-built Windows pellam-cli.exe under wine: on a simulated bench it lists, programs,
# verifies and reads back a 25C1024 (file names with a space and non-ASCII letters), returns 3 for
# a missing programmer and 4 for a broken file; without --sim the Win32 driver is tried for real
# and, with no maker's driver installed, finds no programmer (exit 3).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
source scripts/wine-env.sh

script_name=ci-wine
[ -f build-windows/cli/pellam-cli.exe ] || fail "no build-windows/cli/pellam-cli.exe: run scripts/windows-build.sh"
exe=$(realpath build-windows/cli/pellam-cli.exe)
wine_env ci-wine

# Runs the program in the work folder; stdout, stderr and the exit code land in out, err, code.
code=0
run() {
    code=0
    (cd "$work" && "$wine" "$exe" "$@") >"$work/out" 2>"$work/err" || code=$?
}
expect() {  # expect CODE [TEXT]: the last run's exit code, and a text it printed
    [ "$code" -eq "$1" ] || fail "expected exit $1, got $code: $(cat "$work/out" "$work/err")"
    [ $# -lt 2 ] || grep -qF -- "$2" "$work/out" "$work/err" ||
        fail "expected '$2' in: $(cat "$work/out" "$work/err")"
}

cat >"$work/bench.ini" <<'BENCH'
[unit BRASK-20 0]
name = WINE-20
chip = 25C1024
image = chip ö.bin

[unit BRASK-20 1]
name = ZWEI
chip = 25C1024
BENCH
head -c 131072 /dev/urandom >"$work/image ä.bin"

run --sim bench.ini list
expect 0 $'WINE-20\tBRASK-20\t\\\\.\\TolvUsb2Device0'
run --sim bench.ini program -q -c 25C1024 "image ä.bin"
expect 0
run --sim bench.ini verify -q -c 25C1024 "image ä.bin"
expect 0
cmp "$work/image ä.bin" "$work/chip ö.bin" || fail "the simulated chip does not hold the image"
run --sim bench.ini read -q -c 25C1024 "read ü.bin"
expect 0
cmp "$work/image ä.bin" "$work/read ü.bin" || fail "the image read back differs"
# Every unit at once: one file per unit, named after it.
run --sim bench.ini read -q -c 25C1024 -p all "gang ü.bin"
expect 0
cmp "$work/image ä.bin" "$work/gang ü-WINE-20.bin" || fail "the gang read of WINE-20 differs"
[ "$(head -c 131072 /dev/zero | tr '\0' '\377' | cmp - "$work/gang ü-ZWEI.bin" && echo erased)" ] ||
    fail "the gang read of the erased ZWEI is not all 0xFF"

run --sim bench.ini read -q -c 25C1024 -p 7 none.bin
expect 3 "programmer 7 is not attached"
printf ':10000000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00\r\n:0400' >"$work/broken.hex"
run --sim bench.ini program -q -c 25C1024 broken.hex
expect 4 "broken.hex"
run --lang ja --sim bench.ini verify -q -c 25C1024 "ない.bin"
expect 4 "ファイルの読み込みでエラーが発生しました。 ない.bin"

# No --sim: the Win32 driver opens the maker's device paths, which do not exist here.
run read -q -c 25C1024 none.bin
expect 3 "TOLV-USB not found."
[ ! -e "$work/none.bin" ] || fail "a failed read left a file"
run --lang ja list
expect 3 "TOLV-USBが見つかりません。"
[ ! -s "$work/out" ] || fail "programmers listed without a driver: $(cat "$work/out")"

echo "ci-wine: passed in $((SECONDS - started)) s"
