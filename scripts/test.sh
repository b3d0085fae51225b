#!/usr/bin/env bash
# Builds the deliverables and the test suite, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=ON
cmake --build build-tests --parallel "$jobs"
ctest --test-dir build-tests --output-on-failure --parallel "$jobs" --timeout 300
