#!/usr/bin/env bash
# The long soak: tools/reliability/soak.sh [MINUTES] [SEED] [BUILD_DIR]
# Plays MINUTES (default 120) of game time headless through every level and bot policy with
# a restless player (tests/reliability/test_soak.cpp). BUILD_DIR defaults to build-sanitize,
# the AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer build (made if missing).
# TALLYFRUIT_SOAK_FAMILY=1 in the environment plays a family of four with every setting on;
# TALLYFRUIT_SOAK_SECONDS=N goes on with more rounds until N seconds of wall time have passed.
set -euo pipefail
cd "$(dirname "$0")/../.."
MINUTES=${1:-120} SEED=${2:-1} BUILD=${3:-build-sanitize}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYFRUIT_SANITIZE=ON -DTALLYFRUIT_BENCH=OFF >/dev/null
fi
cmake --build "$BUILD" -j"$(nproc)" --target tallyfruit tallyfruit_tests >/dev/null
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0
start=$(date +%s)
TALLYFRUIT_SOAK_MS=$(( MINUTES * 60000 )) TALLYFRUIT_SOAK_SEED=$SEED "$BUILD/tallyfruit_tests" --gtest_filter='Soak.*'
echo "soak.sh: $MINUTES minutes of game time in $(( $(date +%s) - start )) s"
