#!/usr/bin/env bash
# What a Windows user downloads, run under wine on a virtual display (Xvfb):
# - the portable zip, unpacked into a folder with a space and non-ASCII letters: pellam.exe on a
#   simulated bench shows its window; driven by keys it reads the chip and saves, through the
#   system's own Save dialog, an Intel HEX file that equals what pellam-cli.exe reads from the
#   same bench; Alt+F4 closes it and its settings land beside it; at the end of the session
#   (WM_QUERYENDSESSION, WM_ENDSESSION) it saves them too;
# - the installer with /S, for all users and for the current user alone: the installed pellam.exe
#   starts, keeps its settings in %APPDATA%\Pellam and tries the example bench from there; a
#   running copy is closed (settings saved) by installing again and by uninstalling; each
#   uninstaller removes everything it installed; with PELLAM_SIGN_CA, the installed programs and
#   uninstaller are signed by a certificate of that CA file;
# - the PATH option on a PATH of 3000 characters, the user's and the system's: installing puts the
#   folder last on it, installing again keeps it there once, uninstalling gives back the PATH as
#   it was, character for character and of the same type; a PATH too long to take the folder
#   stays as it is, and the installer says so in its exit code.
# A screenshot of the window goes to $PELLAM_SCREENSHOT (default build-windows/screenshot.png).
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
source scripts/wine-env.sh
script_name=ci-wine-window
version=$(sed -n 's/^project(PellamUSB VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$(realpath "build-windows/pellam-$version-windows-x64.zip" 2>/dev/null) ||
    fail "no Windows zip: run scripts/windows-build.sh"
setup=$(realpath "build-windows/pellam-$version-setup.exe")
screenshot_file=${PELLAM_SCREENSHOT:-build-windows/screenshot.png}
for tool in Xvfb xdotool import unzip; do
    command -v "$tool" >/dev/null || fail "$tool is missing (Debian: xvfb xdotool imagemagick unzip)"
done
# A display of our own, before wine starts, so that all of wine's processes draw on it: Xvfb
# picks a free number and writes it once it is ready.
trap wine_cleanup EXIT
display_file=$(mktemp)
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 300); do [ -s "$display_file" ] && break; sleep 0.1; done
[ -s "$display_file" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$display_file")
rm "$display_file"
wine_env "$script_name"

# Starts pellam.exe from $1 with the arguments that follow, in the work folder, in the
# background; its pid lands in `program`, its output in program.log.
start_program() {
    local exe=$1
    shift
    (cd "$work" && exec "$wine" "$exe" "$@") >>"$work/program.log" 2>&1 &
    program=$!
}
# Waits up to 120 s for a visible window of the program; prints its id.
window_of() {
    timeout 120 xdotool search --sync --onlyvisible --name "$1" | head -n1 ||
        fail "no window '$1' appeared: $(grep -v 'Read access denied\|:trace:' "$work/program.log")"
}
# Waits up to 60 s until no visible window is named $1.
window_gone() {
    for _ in $(seq 600); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "the window '$1' stayed"
}
# Waits up to 60 s for a file, the sign that the program wrote it.
wait_for_file() {
    for _ in $(seq 600); do [ -e "$1" ] && return; sleep 0.1; done
    fail "$1 was not written"
}
# path_of KEY: the type and text of the key's Path value, as "TYPE<tab>TEXT". `reg query` prints
# values in the ANSI code page; an export holds them whole, in UTF-16.
path_of() {
    "$wine" reg export "$1" "$work/path.reg" /y >/dev/null 2>&1 || fail "reg export $1 failed"
    perl -MEncode -CO -e '
        local $/;
        my $text = Encode::decode("UTF-16LE", <STDIN>) =~ s/\\\r?\n\s*//gr;
        if ($text =~ /^"Path"=hex\(2\):([0-9a-f,]*)/mi) {
            print "REG_EXPAND_SZ\t", Encode::decode("UTF-16LE", pack("H*", $1 =~ s/,//gr)) =~ s/\0+$//r;
        } elsif ($text =~ /^"Path"="((?:[^"\\]|\\.)*)"/m) {
            print "REG_SZ\t", $1 =~ s/\\(.)/$1/gr;
        }' <"$work/path.reg"
}
# set_path KEY TEXT: the key's Path value, REG_EXPAND_SZ, holding TEXT (UTF-8) at any length.
set_path() {
    KEY=$1 TEXT=$2 perl -MEncode -e '
        my $key = $ENV{KEY} =~ s/^HKLM/HKEY_LOCAL_MACHINE/r =~ s/^HKCU/HKEY_CURRENT_USER/r;
        my $data = Encode::encode("UTF-16LE", Encode::decode("UTF-8", $ENV{TEXT}) . "\0");
        print Encode::encode("UTF-16LE", "\x{feff}Windows Registry Editor Version 5.00\r\n\r\n" .
            "[$key]\r\n\"Path\"=hex(2):" . join(",", unpack("(H2)*", $data)) . "\r\n");
        ' >"$work/set-path.reg"
    "$wine" reg import "$work/set-path.reg" >/dev/null 2>&1 || fail "reg import of a Path failed"
}
# expect_path KEY EXPECTED WHAT: the key's Path value is EXPECTED (as path_of gives it); else fails
# with WHAT, the lengths and where they part.
expect_path() {
    local actual
    actual=$(path_of "$1")
    [ "$actual" = "$2" ] && return
    fail "$3: $(characters "${actual#*$'\t'}") characters where $(characters "${2#*$'\t'}") were expected; from character $(perl -CSA -e '
        my ($a, $b) = @ARGV; my $i = 0; $i++ while $i < length($a) && substr($a, $i, 1) eq substr($b, $i, 1);
        print "$i on: \"", substr($a, $i, 40), "\" where \"", substr($b, $i, 40), "\" was expected"' "$actual" "$2")"
}
# long_path START: START and then folders until it is 3000 characters long: environment
# variables, non-ASCII letters and trailing backslashes, as PATHs have them.
long_path() {
    perl -CSA -Mutf8 -e '
        my ($path, $i) = ($ARGV[0], 0);
        $path .= ";%ProgramFiles%\\Werkzeug für Geräte " . ++$i . "\\" while length($path) < 3000;
        print substr($path, 0, 3000);' "$1"
}
characters() { perl -CSA -e 'print length($ARGV[0])' "$1"; }
# Waits up to 60 s for the program to end; its exit code lands in `code`.
wait_for_end() {
    code=0
    timeout 60 tail --pid="$1" -f /dev/null || fail "the program did not end"
    wait "$1" || code=$?
}
# Waits up to 60 s until the trace in $1 holds more than $2 closed handles: the sign that a
# device command has released its programmer.
wait_for_release() {
    for _ in $(seq 600); do
        [ "$(grep -c '^close' "$1")" -gt "$2" ] && return
        sleep 0.1
    done
    fail "the device command did not end: $(tail -n 5 "$1")"
}
keys() {
    xdotool key --delay 100 "$@"
}
# Saves a picture of window $1 in $2 once it stands still: a second of captures alike (a window
# uncovered a moment ago is still being repainted).
screenshot() {
    local alike=0
    import -window "$1" "$work/shot-last.ppm"
    for _ in $(seq 150); do
        sleep 0.2
        import -window "$1" "$work/shot.ppm"
        if cmp -s "$work/shot.ppm" "$work/shot-last.ppm"; then
            alike=$((alike + 1))
        else
            alike=0
        fi
        if [ "$alike" -ge 5 ]; then
            convert "$work/shot.ppm" -strip "$2"
            return
        fi
        mv "$work/shot.ppm" "$work/shot-last.ppm"
    done
    fail "the window never stood still for a screenshot"
}

# The portable copy, from the zip, in a folder whose name has a space and a non-ASCII letter.
portable="$work/Pellam ä"
unzip -q "$zip" -d "$work/unzipped"
mv "$work/unzipped/pellam-$version-windows-x64" "$portable"
for file in pellam.exe pellam-cli.exe README.txt LICENSE.txt examples/bench-spi.ini; do
    [ -f "$portable/$file" ] || fail "the zip lacks $file"
done
cat >"$work/bench.ini" <<'BENCH'
[unit BRASK-10 0]
chip = 25C040
image = chip.bin
BENCH
head -c 512 /dev/urandom >"$work/chip.bin"
(cd "$work" && "$wine" "$portable/pellam-cli.exe" --sim bench.ini read -q -c 25C040 cli.hex) ||
    fail "pellam-cli.exe could not read the chip"

# The window: chip type 25C040 (row 2) from the settings beside the program, read by keys, saved
# as Intel HEX through the system's own Save dialog (wine's comdlg32 traces its showing).
printf '[Default]\r\nDevIndex=2\r\n' >"$portable/pellam.ini"
WINEDEBUG=-all,trace+commdlg start_program "$portable/pellam.exe" --lang en --sim bench.ini \
    --trace trace.txt
window=$(window_of "^Pellam USB$")
xdotool windowfocus --sync "$window" 2>/dev/null || true
closed=$(grep -c '^close' "$work/trace.txt" || true)
keys alt+t r
wait_for_release "$work/trace.txt" "$closed"
keys alt+f s
window_of "Save" >/dev/null
keys ctrl+a
xdotool type --delay 50 'Z:'"$(printf '%s' "$work" | tr / '\\')"'\window.hex'
keys Return
wait_for_file "$work/window.hex"
cmp "$work/cli.hex" "$work/window.hex" || fail "the window's Intel HEX file differs from pellam-cli's"
grep -q 'commdlg:IFileDialog2_fn' "$work/program.log" ||
    fail "the Save dialog was Qt's own, not the system's"
window_gone "Save"
screenshot "$window" "$screenshot_file"
keys alt+F4
wait_for_end "$program"
[ "$code" -eq 0 ] || fail "pellam.exe ended with $code"
grep -q '^DevIndex=2' "$portable/pellam.ini" || fail "settings not saved beside the program"
echo "$script_name: the window read the chip and saved it, as pellam-cli does"

# The end of the session: the settings are saved before wine ends the program.
rm "$portable/pellam.ini"
start_program "$portable/pellam.exe" --lang en --sim bench.ini
window_of "^Pellam USB$" >/dev/null
"$wine" wineboot --end-session >/dev/null 2>&1 || true
wait_for_end "$program"
grep -q '^DevIndex=1' "$portable/pellam.ini" || fail "settings not saved at the end of the session"
echo "$script_name: the end of the session saved the settings"

# The installer, for all users (wine's user is an administrator): the installed program keeps its
# settings in the user's folder and tries the example bench from there; installing again over
# a running copy closes it first (its settings saved) and keeps the folder on the system's PATH;
# one Apps entry, with its size. The system's PATH keeps wine's own folders first: the programs
# started here need them.
system_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
set_path "$system_key" "$(long_path "$(path_of "$system_key" | cut -f2-)")"
system_path=$(path_of "$system_key")
"$wine" "$setup" /S /AllUsers /AddToPath || fail "the installer failed"
installed="$WINEPREFIX/drive_c/Program Files/Pellam USB"
for file in pellam.exe pellam-cli.exe pellam-path.exe README.txt LICENSE.txt uninstall.exe \
    examples/bench-3wire.ini; do
    [ -f "$installed/$file" ] || fail "the installer did not install $file"
done
expect_path "$system_key" "$system_path;C:\Program Files\Pellam USB" \
    "the folder is not last on the system's PATH"
system_installed=$(path_of "$system_key")
if [ -n "${PELLAM_SIGN_CA:-}" ]; then
    for file in pellam.exe pellam-cli.exe pellam-path.exe uninstall.exe; do
        osslsigncode verify -CAfile "$PELLAM_SIGN_CA" -in "$installed/$file" >"$work/verify" 2>&1 ||
            fail "the installed $file is not signed by a certificate in $PELLAM_SIGN_CA: $(tail -n 5 "$work/verify")"
    done
    echo "$script_name: the installed programs and uninstaller are signed (checked against $PELLAM_SIGN_CA)"
fi
shortcut=$(find "$WINEPREFIX/drive_c" -name 'Pellam USB.lnk' | head -n1)
[ -n "$shortcut" ] || fail "no Start-menu entry"
[ -n "$(find "$WINEPREFIX/drive_c" -name 'Pellam USB (simulated bench).lnk')" ] ||
    fail "no Start-menu entry for the simulated bench"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellamUSB'
"$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "no entry among the installed programs"
"$wine" reg query "$uninstall_key" /v EstimatedSize >/dev/null 2>&1 || fail "the entry has no size"
user_settings() { find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Pellam/pellam.ini'; }
start_program "$installed/pellam.exe" --try-bench
window=$(window_of "^Pellam USB$")
xdotool windowfocus --sync "$window" 2>/dev/null || true
keys alt+F4
wait_for_end "$program"
[ ! -e "$installed/pellam.ini" ] || fail "the installed program wrote its settings beside itself"
[ -n "$(user_settings)" ] || fail "the installed program's settings are not in %APPDATA%\\Pellam"
[ -n "$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/Pellam/bench/bench-spi.ini')" ] ||
    fail "--try-bench did not copy the example bench into the user's folder"
rm "$(user_settings)"
start_program "$installed/pellam.exe" --sim bench.ini
window_of "^Pellam USB$" >/dev/null
"$wine" "$setup" /S /AllUsers || fail "installing over a running copy failed"
wait_for_end "$program"
[ -n "$(user_settings)" ] || fail "the running copy closed for the installer without its settings"
expect_path "$system_key" "$system_installed" "installing again changed the system's PATH"
[ "$("$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null |
    grep -c PellamUSB)" -eq 1 ] || fail "not one Apps entry after installing again"
echo "$script_name: installed for all users, started, installed again over the running copy"

# Uninstalling closes a running copy too, and removes everything it installed. The uninstaller
# runs from a copy of itself and returns at once: its sign is the folder going.
start_program "$installed/pellam.exe" --sim bench.ini
window_of "^Pellam USB$" >/dev/null
"$wine" "$installed/uninstall.exe" /AllUsers /S || fail "the uninstaller failed"
wait_for_end "$program"
for _ in $(seq 600); do [ -e "$installed" ] || break; sleep 0.1; done
[ ! -e "$installed" ] || fail "the uninstaller left: $(find "$installed")"
[ ! -e "$shortcut" ] || fail "the uninstaller left the Start-menu entry"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left its registry entry"
expect_path "$system_key" "$system_path" "uninstalling did not give back the system's PATH"
echo "$script_name: uninstalled while running; the system's PATH: $(characters "${system_path#*$'\t'}") characters before, $(characters "${system_installed#*$'\t'}") installed, the same $(characters "${system_path#*$'\t'}") after uninstalling, equal"

# For the current user alone, with pellam-cli on a PATH of 3000 characters: the user's own programs
# folder and an Apps entry of the user's; installing again keeps the folder on the PATH once, and
# the entry's uninstaller takes everything off again.
path_started=$SECONDS
user_path_key='HKCU\Environment'
set_path "$user_path_key" "$(long_path '%USERPROFILE%\bin')"
user_path=$(path_of "$user_path_key")
"$wine" "$setup" /S /CurrentUser /AddToPath || fail "the installer for the current user failed"
mine=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Pellam USB' -type d)
[ -n "$mine" ] && [ -f "$mine/pellam-cli.exe" ] ||
    fail "not installed into the user's own programs folder"
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellamUSB'
registered() {
    "$wine" reg query "$user_key" /v "$1" 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}
quiet=$(registered QuietUninstallString)
[ -n "$quiet" ] || fail "no Apps entry of the user's"
expect_path "$user_path_key" "$user_path;$(registered InstallLocation)" \
    "pellam-cli is not last on the user's PATH"
user_installed=$(path_of "$user_path_key")
"$wine" "$setup" /S /CurrentUser /AddToPath || fail "installing again for the current user failed"
expect_path "$user_path_key" "$user_installed" "installing again changed the user's PATH"
# The entry's own command: the quoted uninstaller, then its options. It returns at once; the
# folder going is the sign that it is done.
uninstall_mine() {
    local uninstaller options
    uninstaller=$(printf '%s' "$quiet" | sed -n 's/^"\([^"]*\)".*/\1/p')
    read -ra options <<<"${quiet##*\"}"
    (cd "$work" && "$wine" "$uninstaller" "${options[@]}") ||
        fail "the user's uninstaller failed: $quiet"
    for _ in $(seq 600); do [ -e "$mine" ] || break; sleep 0.1; done
    [ ! -e "$mine" ] || fail "the user's uninstaller left: $(find "$mine")"
    ! "$wine" reg query "$user_key" >/dev/null 2>&1 || fail "the user's uninstaller left its entry"
}
uninstall_mine
expect_path "$user_path_key" "$user_path" "uninstalling did not give back the user's PATH"
echo "$script_name: installed, installed again and uninstalled for the current user; the user's PATH: $(characters "${user_path#*$'\t'}") characters before, $(characters "${user_installed#*$'\t'}") installed (twice), the same $(characters "${user_path#*$'\t'}") after uninstalling, equal ($((SECONDS - path_started)) s)"

# A PATH with no room left for the folder (an environment variable holds 32767 characters at
# most) stays as it is, never cut: the install says so in its exit code, and so does nothing
# for the uninstaller to take off.
path_started=$SECONDS
full_path=$(perl -e 'print substr("C:\\Tools\\bin;" x 3000, 0, 32760)')
set_path "$user_path_key" "$full_path"
code=0
"$wine" "$setup" /S /CurrentUser /AddToPath || code=$?
[ "$code" -eq 2 ] || fail "the installer ended with $code, not 2, on a PATH without room"
expect_path "$user_path_key" "REG_EXPAND_SZ"$'\t'"$full_path" "a PATH without room was changed"
uninstall_mine
expect_path "$user_path_key" "REG_EXPAND_SZ"$'\t'"$full_path" "uninstalling changed a PATH it had not changed"
echo "$script_name: a PATH of $(characters "$full_path") characters, without room, stayed as it was; the installer ended with 2 ($((SECONDS - path_started)) s)"
echo "$script_name: passed in $((SECONDS - started)) s"
