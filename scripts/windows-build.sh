#!/usr/bin/env bash
# Builds Pellam USB for Windows with MinGW-w64 and a static Qt (scripts/windows-qt.sh, cached
# outside the clone) and packs what a Windows user downloads, in build-windows/:
#   pellam-<version>-windows-x64.zip  pellam.exe, pellam-cli.exe, README, licence, example benches
#   pellam-<version>-setup.exe        the same, installed by NSIS (makensis)
#   SHA256SUMS                        the checksums of both
# The installer also installs pellam-path.exe, which puts the programs' folder on the PATH.
# The same tree holds the wire-trace tests that scripts/ci-wine-driver.sh runs under wine, built
# against a GoogleTest cross-built from Debian's source (package googletest).
# Signing (osslsigncode, scripts/windows-sign.sh): PELLAM_SIGN_PKCS12 names a PKCS#12 file with the
# certificate and its key, PELLAM_SIGN_PASSWORD holds its password; the programs, the installer and
# the uninstaller it writes are then signed and each signature checked. Without them the files are
# left unsigned, and the build says so.
#   PELLAM_SIGN_TIMESTAMP  an RFC 3161 timestamp server's URL: the signatures then outlive the
#                          certificate; without one they end with it, and the build says so
#   PELLAM_SIGN_CA         the CA certificates (PEM) the signatures and their timestamps are
#                          checked against; without it, the PKCS#12 file's own certificates and
#                          the system's
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
# CI installs the package it tests meanwhile: wait for apt's lock.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends \
    g++-mingw-w64-x86-64 libcli11-dev nlohmann-json3-dev qt6-translations-l10n librsvg2-bin icoutils \
    nsis zip googletest osslsigncode openssl >/dev/null
qt=$(bash scripts/windows-qt.sh | tail -n1)
build=build-windows
toolchain=$PWD/cmake/mingw-w64.cmake

# GoogleTest for MinGW-w64, built once per tree.
googletest=$build/googletest-install
if [ ! -f "$googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$googletest" >/dev/null
    cmake --build "$build/googletest" -j2 >/dev/null
    cmake --install "$build/googletest" >/dev/null
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DPELLAM_BUILD_TESTS=ON -DPELLAM_BUILD_BENCH=OFF \
    -DGTest_DIR="$PWD/$googletest/lib/cmake/GTest" >/dev/null
cmake --build "$build" -j2 --target pellam pellam-cli pellam-path
path_tool="$build/tools/windows-path/pellam-path.exe"
for exe in "$build/gui/pellam.exe" "$build/cli/pellam-cli.exe" "$path_tool"; do
    x86_64-w64-mingw32-objdump -f "$exe" | grep -q 'file format pei-x86-64' || {
        echo "windows-build: $exe is not a 64-bit Windows program" >&2
        exit 1
    }
done

# sign FILE: signs it in place and checks the signature (scripts/windows-sign.sh, which makensis
# runs too, for the uninstaller). The password reaches osslsigncode in a file only this user can
# read, never on a command line.
signing=${PELLAM_SIGN_PKCS12:+yes}
nsis_signing=()
if [ -n "$signing" ]; then
    secrets=$(mktemp -d)
    trap 'rm -rf "$secrets"' EXIT
    (umask 077 && printf '%s' "${PELLAM_SIGN_PASSWORD:-}" >"$secrets/password")
    export PELLAM_SIGN_PKCS12 PELLAM_SIGN_TIMESTAMP=${PELLAM_SIGN_TIMESTAMP:-}
    export PELLAM_SIGN_PASSWORD_FILE=$secrets/password PELLAM_SIGN_VERIFY_CA=$secrets/certificates.pem
    openssl pkcs12 -in "$PELLAM_SIGN_PKCS12" -passin "file:$secrets/password" -nokeys -clcerts \
        -out "$secrets/certificate.pem"
    if [ -n "${PELLAM_SIGN_CA:-}" ]; then
        cp "$PELLAM_SIGN_CA" "$PELLAM_SIGN_VERIFY_CA"
        checked_against="the CA certificates in $PELLAM_SIGN_CA"
    else
        openssl pkcs12 -in "$PELLAM_SIGN_PKCS12" -passin "file:$secrets/password" -nokeys \
            -out "$PELLAM_SIGN_VERIFY_CA"
        cat /etc/ssl/certs/ca-certificates.crt >>"$PELLAM_SIGN_VERIFY_CA" 2>/dev/null || true
        checked_against="the certificates in $PELLAM_SIGN_PKCS12 and the system's CAs (no PELLAM_SIGN_CA given: this shows that each file is whole and signed with that certificate, not that Windows trusts it)"
    fi
    nsis_signing=(-DSIGN_SCRIPT="$PWD/scripts/windows-sign.sh")
fi
sign() {
    [ -z "$signing" ] || bash scripts/windows-sign.sh "$1"
}

version=$(sed -n 's/^project(PellamUSB VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=pellam-$version-windows-x64
stage="$build/stage/$name"
rm -rf "$build/stage"
cmake --install "$build" --prefix "$stage" >/dev/null
x86_64-w64-mingw32-strip "$stage"/*.exe
for exe in "$stage"/*.exe; do sign "$exe"; done
# Only the installer's: the portable copy leaves the PATH alone.
cp "$path_tool" "$build/stage/pellam-path.exe"
x86_64-w64-mingw32-strip "$build/stage/pellam-path.exe"
sign "$build/stage/pellam-path.exe"
rm -f "$build/$name.zip"
(cd "$build/stage" && zip -qr "../$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
    -DPATH_TOOL="$(realpath "$build/stage/pellam-path.exe")" "${nsis_signing[@]}" \
    -DOUTFILE="$(realpath "$build")/pellam-$version-setup.exe" \
    -DICON="$(realpath "$build/gui/pellam.ico")" packaging/windows/pellam.nsi
sign "$build/pellam-$version-setup.exe"
(cd "$build" && sha256sum "$name.zip" "pellam-$version-setup.exe" >SHA256SUMS)
ls -l "$build/$name.zip" "$build/pellam-$version-setup.exe" "$build/SHA256SUMS"
if [ -n "$signing" ]; then
    echo "windows-build: pellam.exe, pellam-cli.exe, pellam-path.exe, the installer and its uninstaller are signed"
    echo "windows-build: each signature checked against $checked_against"
    if [ -n "$PELLAM_SIGN_TIMESTAMP" ]; then
        echo "windows-build: the signatures carry a timestamp from $PELLAM_SIGN_TIMESTAMP"
    else
        echo "windows-build: the signatures carry NO timestamp (no PELLAM_SIGN_TIMESTAMP given): they end with the certificate, $(openssl x509 -in "$secrets/certificate.pem" -noout -enddate | sed 's/^notAfter=//')"
    fi
else
    echo "windows-build: made UNSIGNED files (no PELLAM_SIGN_PKCS12 given)"
fi
