#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, and builds the two
# libraries the Windows cross build needs that Debian has no MinGW package of.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    juce-modules-source \
    cmake \
    g++ \
    ninja-build \
    pkg-config \
    libcurl4-openssl-dev \
    libgtest-dev \
    googletest \
    libbenchmark-dev \
    fonts-dejavu-core \
    python3 \
    clang-14 \
    libclang-rt-14-dev \
    g++-mingw-w64-x86-64-posix \
    mingw-w64 \
    libz-mingw-w64-dev \
    dpkg-dev \
    wine64 \
    xvfb \
    xauth

# libpng and libjpeg for the Windows cross build, from Debian's source packages.
"$(dirname "$0")/build-windows-deps.sh"
