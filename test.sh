#!/usr/bin/env bash
# Build Tallyfruit with its tests and benchmarks and run every test (headless): once in the
# normal build (warnings are errors; the Release program is built too, held to no warnings as
# well) and once in a build with AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer, the two test runs side by side; then the web page's tests.
# TALLYFRUIT_NO_SANITIZE=1 skips the sanitizer build (a quicker local run).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYFRUIT_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
# The program as ./run.sh and tools/package.sh build it (Release, quiet): warnings are errors there too.
cmake -S . -B build-release-check -DCMAKE_BUILD_TYPE=Release -DTALLYFRUIT_TESTS=OFF -DTALLYFRUIT_BENCH=OFF \
  -DTALLYFRUIT_WERROR=ON >/dev/null
cmake --build build-release-check -j"$jobs"
if [ "${TALLYFRUIT_NO_SANITIZE:-0}" = 1 ]; then
  (cd build && ctest --output-on-failure -j"$jobs")
  # The same game as a web page, in headless chromium.
  exec ./tools/web/test-page.sh
fi
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYFRUIT_SANITIZE=ON -DTALLYFRUIT_WERROR=ON \
  -DTALLYFRUIT_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
# Any report fails the test that caused it; leaks of the system's own libraries are not ours.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/sanitize/lsan.supp:print_suppressions=0
half=$(( (jobs + 1) / 2 ))
(cd build && rc=0 && { ctest --output-on-failure -j"$half" >ctest.log 2>&1 || rc=$?; } && echo $rc >ctest.rc) &
normal=$!
# The sanitized run is the longer one by far (about 4x): it may use every core, so that the cores
# the normal run frees when it ends are not left idle.
(cd build-sanitize && rc=0 && { ctest --output-on-failure -j"$jobs" --timeout 1500 >ctest.log 2>&1 || rc=$?; } &&
  echo $rc >ctest.rc) &
sanitized=$!
wait "$normal" "$sanitized"
for b in build build-sanitize; do
  echo "== $b"
  # The failures in full, then the summary.
  awk '/^[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*/,/^[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed/' "$b/ctest.log" | head -n 400
  tail -n 15 "$b/ctest.log"
done
status=0
if [ "$(cat build/ctest.rc)" != 0 ]; then echo "test.sh: tests failed in the normal build (build/ctest.log)"; status=1; fi
if [ "$(cat build-sanitize/ctest.rc)" != 0 ]; then
  echo "test.sh: tests failed in the sanitizer build (build-sanitize/ctest.log)"; status=1
fi
[ $status = 0 ] || exit $status
# The same game as a web page, in headless chromium.
./tools/web/test-page.sh
