#!/usr/bin/env bash
# Builds Pellam USB for Windows with MinGW-w64 and a static Qt (scripts/windows-qt.sh, cached
# outside the clone) and packs what a Windows user downloads, in build-windows/:
#   pellam-<version>-windows-x64.zip  pellam.exe, pellam-cli.exe, README, licence, example benches
#   pellam-<version>-setup.exe        the same, installed by NSIS (makensis)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    g++-mingw-w64-x86-64 libcli11-dev qt6-translations-l10n librsvg2-bin icoutils nsis zip >/dev/null
qt=$(bash scripts/windows-qt.sh | tail -n1)
build=build-windows

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPELLAM_BUILD_TESTS=OFF -DPELLAM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j2
for exe in "$build/gui/pellam.exe" "$build/cli/pellam-cli.exe"; do
    x86_64-w64-mingw32-objdump -f "$exe" | grep -q 'file format pei-x86-64' || {
        echo "windows-build: $exe is not a 64-bit Windows program" >&2
        exit 1
    }
done

version=$(sed -n 's/^project(PellamUSB VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pellam-$version-windows-x64
stage="$build/stage/$name"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
x86_64-w64-mingw32-strip "$stage"/*.exe
rm -f "$build/$name.zip"
(cd "$build/stage" && zip -qr "../$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
    -DOUTFILE="$(realpath "$build")/pellam-$version-setup.exe" \
    -DICON="$(realpath "$build/gui/pellam.ico")" packaging/windows/pellam.nsi
ls -l "$build/$name.zip" "$build/pellam-$version-setup.exe"
