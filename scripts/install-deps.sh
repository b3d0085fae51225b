#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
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
    libbenchmark-dev \
    fonts-dejavu-core \
    python3 \
    clang-14 \
    libclang-rt-14-dev
