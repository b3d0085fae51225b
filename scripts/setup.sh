#!/usr/bin/env bash
# One command for a fresh Debian machine: installs what is needed, builds the Linux
# deliverables and installs the VST3 bundle into ~/.vst3, then cross-builds the Windows x64
# deliverables into build-windows.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
cmake --build build
cmake --install build

cmake -S . -B build-windows -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake -DVELMORA_BUILD_TESTS=OFF
cmake --build build-windows --target VelmoraCompressor_All

artefacts=build-windows/VelmoraCompressor_artefacts/Release
echo "Windows x64 deliverables (copy them to the Windows machine):"
echo "  $artefacts/VST3/Velmora Compressor.vst3"
echo "  $artefacts/AAX/Velmora Compressor.aaxplugin"
