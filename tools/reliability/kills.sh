#!/usr/bin/env bash
# The long kill test: tools/reliability/kills.sh [KILLS] [SEED] [BUILD_DIR]
# Kills the game playing on its own KILLS times (default 300) at random moments and checks
# the saved record after each kill (tests/reliability/test_kills.cpp). Builds BUILD_DIR
# (default build) first.
set -euo pipefail
cd "$(dirname "$0")/../.."
KILLS=${1:-300} SEED=${2:-1} BUILD=${3:-build}
cmake --build "$BUILD" -j"$(nproc)" --target tallyfruit tallyfruit_tests >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
start=$(date +%s)
TALLYFRUIT_KILLS=$KILLS TALLYFRUIT_KILL_SEED=$SEED "$BUILD/tallyfruit_tests" --gtest_filter='Kills.*'
echo "kills.sh: $KILLS kills in $(( $(date +%s) - start )) s"
