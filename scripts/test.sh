#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test. The Windows build and its
# checks under wine are CI's (scripts/ci-wine.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_BUILD_TESTS=ON -DPELLAM_BUILD_BENCH=ON
cmake --build build -j2
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error -j2)
