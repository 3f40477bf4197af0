#!/usr/bin/env bash
# Installs what building, testing and running need on a fresh Debian machine.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    cmake make g++ pkg-config \
    qt6-base-dev libgl-dev \
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcli11-dev nlohmann-json3-dev \
    srecord g++-mingw-w64-x86-64 librsvg2-bin \
    qt6-tools-dev qt6-l10n-tools \
    fonts-noto-cjk qt6-translations-l10n
