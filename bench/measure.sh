#!/usr/bin/env bash
# The running-cost figures of the whole game, side by side with TuxMath in the same X session.
# Prints one line per figure with its target. Usage:
#   bench/measure.sh [--quick] [--build] [--frames] [--two-cores A,B] [path/to/tallyfruit]
# --quick: one run of each window figure (not five) and shorter windows; --build also times a
# clean Release build; --frames: only the frame figures (frame times at a level's end on two
# cores and on all, the first frame, the start screen's drift), without TuxMath; --two-cores:
# the two cores of the two-core figures (default: the first two the script may use).
# Installs what it needs (Xvfb, TuxMath) with apt-get when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
QUICK=0
BUILD=0
FRAMES=0
TWO=""
BIN=build/tallyfruit
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) QUICK=1 ;;
    --build) BUILD=1 ;;
    --frames) FRAMES=1 ;;
    --two-cores) TWO=${2:?--two-cores needs A,B}; shift ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) BIN=$1 ;;
  esac
  shift
done
if [ ! -x "$BIN" ]; then
  echo "measure: $BIN not found; build it first (cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build)" >&2
  exit 2
fi

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
[ "$FRAMES" = 1 ] || [ -x /usr/games/tuxmath ] || need+=(tuxmath)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  echo "measure: installing ${need[*]}" >&2
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

exec python3 bench/measure.py --bin "$BIN" --quick "$QUICK" --build "$BUILD" --frames "$FRAMES" --two-cores "$TWO"
