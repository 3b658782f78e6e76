#!/usr/bin/env bash
# Fuzz one target for a while: tools/fuzz/run.sh TARGET SECONDS [extra libFuzzer options]
# TARGET is saved_record, scripted_input, text_entry or family_files. Builds build-fuzz/ with clang
# (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) when needed, starts from the seed
# corpus in fuzz/corpus/TARGET and its dictionary, and keeps what it learns in
# build-fuzz/corpus/TARGET. A crashing input is written to fuzz/regressions/TARGET/, where the
# replay test of the normal build runs it from then on.
set -euo pipefail
cd "$(dirname "$0")/../.."
TARGET=${1:?usage: tools/fuzz/run.sh TARGET SECONDS}
SECONDS_TO_RUN=${2:?usage: tools/fuzz/run.sh TARGET SECONDS}
shift 2
case "$TARGET" in
  saved_record) MAXLEN=262144 ;;  # long enough for records nested tens of thousands deep
  scripted_input) MAXLEN=65536 ;;
  text_entry) MAXLEN=65536 ;;
  family_files) MAXLEN=262144 ;;  # settings, another player's record and its undo copy
  *) echo "run.sh: unknown target '$TARGET' (saved_record, scripted_input, text_entry, family_files)" >&2; exit 2 ;;
esac
./tools/install-deps.sh
need=()
command -v clang++ >/dev/null || need+=(clang)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLYFRUIT_FUZZ=ON -DTALLYFRUIT_TESTS=OFF -DTALLYFRUIT_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$TARGET"
work="build-fuzz/corpus/$TARGET"
mkdir -p "$work" "fuzz/regressions/$TARGET"
dict=()
[ -f "fuzz/$TARGET.dict" ] && dict=(-dict="fuzz/$TARGET.dict")
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec "build-fuzz/fuzz_$TARGET" "$work" "fuzz/corpus/$TARGET" "${dict[@]}" \
  -max_len="$MAXLEN" -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=4096 \
  -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="fuzz/regressions/$TARGET/" "$@"
