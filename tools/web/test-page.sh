#!/usr/bin/env bash
# Builds the web page (the SDL2 family once per machine) and runs the browser tests in headless
# chromium (web/tests, node's test runner). Installs what is missing: Debian's emscripten,
# chromium and node, and puppeteer-core from web/package-lock.json (it never downloads a browser).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
tools/web/install-tools.sh
site="$(tools/web/build-page.sh)"
cd web
if [ ! -f node_modules/.package-lock.json ] || ! cmp -s package-lock.json node_modules/.tallyfruit-lock; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.tallyfruit-lock
fi
TALLYFRUIT_SITE="$site" node --test tests/
