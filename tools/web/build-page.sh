#!/usr/bin/env bash
# Builds the web page into build-web/ (site/ is what is served): the dependencies once per
# machine (build-deps.sh), the game with emscripten, then the page's files and assets.
#   BUILD_DIR (default build-web)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
build="${BUILD_DIR:-build-web}"
prefix="$(tools/web/build-deps.sh)"
export NODE_PATH=/usr/share/nodejs  # Debian's node modules (acorn) for emcc's optimiser
if [ ! -f "$build/CMakeCache.txt" ] || ! grep -q "CMAKE_FIND_ROOT_PATH:.*=$prefix\$" "$build/CMakeCache.txt"; then
  emcmake cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >"$build.cmake.log" 2>&1 ||
    { cat "$build.cmake.log" >&2; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" >&2
/usr/bin/python3 tools/web/stage.py "$build" >/dev/null
echo "$root/$build/site"
