#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and starts it on the simulated bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELLAM_BUILD_TESTS=OFF -DPELLAM_BUILD_BENCH=OFF
cmake --build build -j2 --target pellam
exec ./build/gui/pellam "$@"
