#!/usr/bin/env bash
# Cross-compiles the toolkit-free core, the simulator, the host driver choice and pellam-cli for
# Windows with MinGW-w64 (Debian: g++-mingw-w64-x86-64, libcli11-dev), so the Win32 driver path
# always builds. The result is build-windows/cli/pellam-cli.exe.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPELLAM_BUILD_GUI=OFF -DPELLAM_BUILD_TESTS=OFF \
    -DPELLAM_BUILD_BENCH=OFF
cmake --build build-windows -j2
# The toolchain's own objdump, so the check needs nothing beyond the cross compiler.
x86_64-w64-mingw32-objdump -f build-windows/cli/pellam-cli.exe | grep -q 'file format pei-x86-64' || {
    echo "windows-build: build-windows/cli/pellam-cli.exe is not a 64-bit Windows program" >&2
    exit 1
}
