#!/usr/bin/env bash
# Build Tallyfruit (Release) and start it. Extra arguments go to the game, e.g. ./run.sh --device KFTT
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DTALLYFRUIT_TESTS=OFF -DTALLYFRUIT_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc)"
exec ./build-release/tallyfruit "$@"
