#!/usr/bin/env bash
# Build the Debian package of Tallyfruit from a fresh build folder.
#
#   ./tools/package.sh [BUILD_DIR]     (default: build-package)
#
# Installs what is missing (apt-get), configures a Release build without tests or
# benchmarks, builds it and runs `cpack -G DEB`. Prints the path of the .deb made, which
# installs with `sudo apt install ./tallyfruit_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${1:-build-package}

./tools/install-deps.sh
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; file is used by CPack.
missing=()
for p in dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

rm -rf "$BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTALLYFRUIT_TESTS=OFF -DTALLYFRUIT_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/tallyfruit_*.deb)
echo "package.sh: $deb"
