#!/usr/bin/env bash
# Cross-compiles the core and the CLI for Windows (Win32 driver included) with MinGW-w64.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPELLAM_BUILD_GUI=OFF -DPELLAM_BUILD_TESTS=OFF \
    -DPELLAM_BUILD_BENCH=OFF
cmake --build build-windows -j2
