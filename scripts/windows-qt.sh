#!/usr/bin/env bash
# Builds a static Qt for Windows (MinGW-w64) from Debian's qt6-base source, at the host Qt's own
# version, into a cache folder outside the clone, named by version and options; a finished
# folder is reused, so a machine pays for it once. Prints the install prefix on its last line.
#   PELLAM_CACHE  cache root (default ~/.cache/pellam)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive

version=$(dpkg-query -W -f='${Version}' qt6-base-dev 2>/dev/null | sed 's/+.*//; s/-.*//')
[ -n "$version" ] || { echo "windows-qt: qt6-base-dev is not installed" >&2; exit 1; }

options=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_tabletevent=OFF -DINPUT_opengl=desktop
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
    -DFEATURE_testlib=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
)
key=$( (printf '%s\n' "${options[@]}"; cat cmake/mingw-w64.cmake) | sha256sum | cut -c1-10)
prefix=${PELLAM_CACHE:-$HOME/.cache/pellam}/qt-$version-mingw-static-$key
if [ -f "$prefix/.complete" ]; then
    echo "windows-qt: reusing $prefix"
    echo "$prefix"
    exit 0
fi

# The source package comes from the same suites as the binaries.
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
$SUDO apt-get install -y --no-install-recommends dpkg-dev ninja-build \
    gcc-mingw-w64-x86-64 g++-mingw-w64-x86-64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only "qt6-base=$(dpkg-query -W -f='${Version}' qt6-base-dev)" >/dev/null &&
    dpkg-source -x ./*.dsc src >/dev/null)
# Qt's toolchain file loads this one by its path, so it lives in the cache, not in a clone.
rm -rf "$prefix"
mkdir -p "$prefix"
cp cmake/mingw-w64.cmake "$prefix/mingw-w64.cmake"
cmake -S "$work/src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${options[@]}" >"$work/configure.log" || { tail -50 "$work/configure.log" >&2; exit 1; }
cmake --build "$work/build" -j2
cmake --install "$work/build" >/dev/null
touch "$prefix/.complete"
echo "$prefix"
