#!/usr/bin/env bash
# What saving the record costs the main thread over one played level, for one or more builds:
# the bot plays level 2 right through (7 right answers) and the program quits at the
# end-of-level bar. strace times each fsync and rename (the part of a save that waits for
# the disk) and tells the main thread's from the writer thread's; the data folder is on the
# disk the record would be on ($TMPDIR), not in memory.
#
#   bench/save_time.sh BINARY [BINARY...]     (runs per binary: $RUNS, default 5)
set -euo pipefail
RUNS=${RUNS:-5}
here=$(cd "$(dirname "$0")/.." && pwd)
command -v strace >/dev/null || { echo "bench/save_time.sh needs strace (apt-get install strace)" >&2; exit 2; }
for bin in "$@"; do
  for run in $(seq "$RUNS"); do
    data=$(mktemp -d)
    log=$(mktemp)
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy strace -f -qq -T -e trace=fsync,rename -o "$log" \
      "$bin" --headless --assets "$here/assets" --data-dir "$data" --seed 7 --level 2 \
      --autoplay correct --autoplay-end quit --run-ms 300000 >/dev/null 2>&1
    python3 - "$bin" "$run" "$log" "$data" <<'PY'
import re, sys
binp, run, log, data = sys.argv[1:]
record = data + "/databox_custom.json"
lines = [l.split(None, 1) for l in open(log) if l.strip()]
main = min(int(p) for p, _ in lines) if lines else 0  # the first thread is the process itself
renames = fsyncs = 0
ms = {True: 0.0, False: 0.0}
longest = 0.0
for pid, call in lines:
    m = re.search(r"<([0-9.]+)>\s*$", call)
    t = float(m.group(1)) * 1000 if m else 0.0
    onMain = int(pid) == main
    if call.startswith("rename("):
        renames += '"%s"' % record in call.split(",", 1)[-1]
    elif call.startswith("fsync("):
        fsyncs += 1
        if onMain:
            longest = max(longest, t)
    else:
        continue
    ms[onMain] += t
print(f"{binp} run {run}: {renames} writes of the record, {fsyncs} fsyncs; fsync and rename "
      f"{ms[True]:.1f} ms on the main thread (longest fsync {longest:.1f} ms), {ms[False]:.1f} ms on others")
PY
    rm -rf "$data" "$log"
  done
done
