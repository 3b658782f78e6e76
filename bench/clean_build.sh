#!/bin/bash
# Times a clean build of a source tree, as the team builds (RelWithDebInfo, warnings as errors):
# a configure in a fresh build folder, the desktop program alone, then the rest of everything
# (the tests, the benchmarks, the fuzz targets' replays) in the same folder. The program's
# figure is the configure and its build; the whole test build's is all three.
#
#   bench/clean_build.sh SOURCE_DIR [JOBS]        (JOBS defaults to 3)
#
# Run it under the cores to measure on, e.g. `taskset -c 2-12 bench/clean_build.sh . 3`.
# Prints wall time and CPU (user + system) of each.
set -eu
src=$(cd "${1:?source folder}" && pwd)
jobs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

timed() {  # label command...
  local t=$work/time
  /usr/bin/time -f '%e %U %S' -o "$t" "${@:2}" > "$work/$1.log" 2>&1 || {
    echo "$1 failed; its log:" >&2
    tail -20 "$work/$1.log" >&2
    exit 1
  }
  cat "$t"
}

sum() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " "); print x[1] + y[1], x[2] + y[2], x[3] + y[3] }'; }

report() {  # what times
  read -r w u s <<< "$2"
  awk -v what="$1" -v w="$w" -v u="$u" -v s="$s" 'BEGIN { printf "%-32s %7.1f s wall %8.1f s CPU\n", what, w, u + s }'
}

dir=$work/build
configure=$(timed configure cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALLYFRUIT_WERROR=ON)
program=$(timed program cmake --build "$dir" -j"$jobs" --target tallyfruit)
rest=$(timed rest cmake --build "$dir" -j"$jobs")
report "configure" "$configure"
report "configure + the program" "$(sum "$configure" "$program")"
report "configure + everything" "$(sum "$(sum "$configure" "$program")" "$rest")"
