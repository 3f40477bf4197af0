#!/usr/bin/env bash
# Builds a static Qt for Windows (MinGW-w64) from Debian's qt6-base source, at the host Qt's own
# version, into a cache folder outside the clone, named by version, options and compiler; a
# finished folder is reused, so a machine pays for it once. Prints the install prefix on the last
# line of its standard output; everything else goes to standard error, and a failed step shows
# the end of its log.
#   PELLAM_CACHE  cache root (default ~/.cache/pellam)
#   --fetch       only install what the build needs and fetch the source
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/+.*//; s/-.*//')
[ -n "$version" ] || { echo "windows-qt: qt6-base-dev is not installed"; exit 1; }
cache=${PELLAM_CACHE:-$HOME/.cache/pellam}
source=$cache/qt-$version-source

# apt runs only for what is missing, so that a build in the background (CI) never holds apt's
# lock while the steps in front of it install packages.
missing=()
for package in dpkg-dev ninja-build gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] || $SUDO apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null

# Only what the program links: Core, Gui and Widgets, the Windows platform plugin and the Windows
# Vista style. No OpenGL (and so no OpenGL widgets), no Direct2D platform plugin (Direct2D 1.1;
# Direct2D itself stays, as Gui's DirectWrite text needs it), no FreeType (the Windows plugin
# draws text with DirectWrite, and without it no offscreen plugin is built), no image format
# plugins, no modules and no widgets the program does not use. Optimized for size: a window of
# forms gains nothing from -O2's speed, and it compiles faster.
options=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DFEATURE_optimize_size=ON
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_testlib=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d1_1=OFF
    -DFEATURE_freetype=OFF -DFEATURE_imageformatplugin=OFF
    -DFEATURE_gif=OFF -DFEATURE_ico=OFF -DFEATURE_jpeg=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_pdf=OFF -DFEATURE_textodfwriter=OFF
    -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_calendarwidget=OFF -DFEATURE_datetimeedit=OFF -DFEATURE_mdiarea=OFF
    -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_fontdialog=OFF -DFEATURE_fontcombobox=OFF
    -DFEATURE_colordialog=OFF -DFEATURE_wizard=OFF -DFEATURE_undoview=OFF
    -DFEATURE_keysequenceedit=OFF -DFEATURE_commandlinkbutton=OFF -DFEATURE_splashscreen=OFF
    -DFEATURE_toolbox=OFF -DFEATURE_syntaxhighlighter=OFF
)
# A new compiler never reuses a Qt built by an old one.
compilers=$(x86_64-w64-mingw32-g++-posix --version | head -n1; x86_64-w64-mingw32-gcc-posix --version | head -n1)
key=$( (printf '%s\n' "${options[@]}" "$compilers"; cat cmake/mingw-w64.cmake) | sha256sum | cut -c1-10)
prefix=$cache/qt-$version-mingw-static-$key
if [ -f "$prefix/.complete" ]; then
    echo "windows-qt: reusing $prefix"
    echo "$prefix" >&3
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# run_logged NAME COMMAND...: runs the command into $work/NAME.log; on failure shows its end.
run_logged() {
    local name=$1
    shift
    "$@" >"$work/$name.log" 2>&1 || {
        echo "windows-qt: $name failed; the end of its log:"
        tail -n 60 "$work/$name.log"
        exit 1
    }
}

# The source package, from the same suites as the binaries, unpacked into the cache.
fetch_source() (
    if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -rqs '^deb-src ' /etc/apt/; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                $SUDO tee /etc/apt/sources.list.d/pellam-src.sources >/dev/null
        else
            grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
                sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/pellam-src.list >/dev/null
        fi
        $SUDO apt-get update
    fi
    rm -rf "$source"
    mkdir -p "$source"
    cd "$source"
    apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)"
    dpkg-source -x ./*.dsc src
    touch .unpacked
)
[ -f "$source/.unpacked" ] || run_logged source fetch_source
# --fetch: only the packages and the source (CI fetches them before building in the background).
[ "${1:-}" != --fetch ] || exit 0

# Qt's toolchain file loads this one by its path, so it lives in the cache, not in a clone.
rm -rf "$prefix"
mkdir -p "$prefix"
cp cmake/mingw-w64.cmake "$prefix/mingw-w64.cmake"
run_logged configure cmake -S "$source/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "${options[@]}"
started=$SECONDS
run_logged build cmake --build "$work/build" -j2
echo "windows-qt: built in $((SECONDS - started)) s"
run_logged install cmake --install "$work/build"
touch "$prefix/.complete"
rm -rf "$source"
echo "$prefix" >&3
