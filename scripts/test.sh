#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything, runs every test, and cross-compiles the
# toolkit-free core and the CLI for Windows so the real-hardware driver always builds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_BUILD_TESTS=ON -DPELLAM_BUILD_BENCH=ON
cmake --build build -j2
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j2)
bash scripts/windows-build.sh
