#!/usr/bin/env bash
# Installs the Debian packages the browser build and its tests need, if missing: emscripten,
# node (Debian's nodejs when no node is on the PATH), npm, dpkg-dev (to unpack source packages),
# Debian's python3 (the page's staging and server) with python3-brotli (its compressed files) and chromium.
set -euo pipefail
PKGS=(emscripten dpkg-dev chromium python3 python3-brotli nlohmann-json3-dev cmake make)
command -v node >/dev/null 2>&1 || PKGS+=(nodejs)
command -v npm >/dev/null 2>&1 || PKGS+=(npm)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "web tools: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
