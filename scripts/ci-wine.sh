#!/usr/bin/env bash
# Runs the cross-built Windows pellam-cli.exe under wine: on a simulated bench it lists, programs,
# verifies and reads back a 25C1024 (file names with a space and non-ASCII letters), returns 3 for
# a missing programmer and 4 for a broken file; two production runs at once share a serial file
# and a log without losing a number or a line; without --sim the Win32 driver is tried for real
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

# Two runs at once on one serial file and one production log, five rounds each: every serial
# number once, every log line whole and once (the log is only appended to, never written over).
for bench in a b; do
    printf '[unit BRASK-20 0]\nname = %s0\nchip = 25C020\n[unit BRASK-20 1]\nname = %s1\nchip = 25C020\n' \
        "$bench" "$bench" >"$work/bench-$bench.ini"
done
head -c 256 /dev/urandom >"$work/fw.bin"
printf '[job]\r\nchip = 25C020\r\nprogrammer = all\r\nimage = fw.bin\r\nserial = 1000\r\nserial-at = 10\r\nserial-file = next.txt\r\nlog = log.csv\r\n' \
    >"$work/line.pjob"
rounds() {
    for _ in 1 2 3 4 5; do
        (cd "$work" && "$wine" "$exe" --sim "bench-$1.ini" -q run line.pjob) >/dev/null 2>&1 || return 1
    done
}
rounds a &
first=$!
rounds b || fail "a production run failed: $(cat "$work/log.csv")"
wait "$first" || fail "a production run failed: $(cat "$work/log.csv")"
logged=$(tail -n +2 "$work/log.csv" | tr -d '\r')
[ "$(printf '%s\n' "$logged" | wc -l)" -eq 20 ] || fail "the log does not hold 20 lines: $logged"
[ "$(printf '%s\n' "$logged" | awk -F, 'NF != 15' | wc -l)" -eq 0 ] || fail "a log line was cut: $logged"
[ "$(printf '%s\n' "$logged" | cut -d, -f9 | sort -u | wc -l)" -eq 20 ] ||
    fail "a serial number was given twice: $logged"
[ "$(tr -d '\r\n' <"$work/next.txt")" = 1020 ] || fail "the serial file does not say 1020"

# No --sim: the Win32 driver opens the maker's device paths, which do not exist here.
run read -q -c 25C1024 none.bin
expect 3 "TOLV-USB not found."
[ ! -e "$work/none.bin" ] || fail "a failed read left a file"
run --lang ja list
expect 3 "TOLV-USBが見つかりません。"
[ ! -s "$work/out" ] || fail "programmers listed without a driver: $(cat "$work/out")"

echo "ci-wine: passed in $((SECONDS - started)) s"
