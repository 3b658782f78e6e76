#!/usr/bin/env bash
# Build Tallyfruit for the browser and serve it on 127.0.0.1 (the address is printed).
#   ./web.sh [--port N]    (default: a free port)
set -euo pipefail
cd "$(dirname "$0")"
port=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }; port="$2"; shift 2 ;;
    --port=*) port="${1#--port=}"; shift ;;
    -h|--help) echo "usage: ./web.sh [--port N]"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (usage: ./web.sh [--port N])" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port needs a number, not '$port'" >&2; exit 2 ;; esac
site="$(tools/web/build-page.sh)"
echo "Serving $site"
exec /usr/bin/python3 tools/web/serve.py "$site" --port "$port"
