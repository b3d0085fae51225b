#!/usr/bin/env bash
# One command for a fresh Debian machine: installs what is needed, builds the
# deliverables and installs the VST3 bundle into ~/.vst3.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build build
cmake --install build
