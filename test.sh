#!/usr/bin/env bash
# Build Tallyfruit with its tests and benchmarks and run every test (headless).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cd build && ctest --output-on-failure -j"$(nproc)"
# The same game as a web page, in headless chromium.
cd .. && ./tools/web/test-page.sh
