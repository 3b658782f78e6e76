#!/usr/bin/env bash
# What saving the record costs the main thread over one played level, for one or more builds:
# the bot plays level 2 right through (7 right answers) and the program quits at the
# end-of-level bar. strace times each fsync and rename (the part of a save that waits for
# the disk); the data folder is on the disk the record would be on ($TMPDIR), not in memory.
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
renames = fsyncs = 0
ms = longest = 0.0
for line in open(log):
    m = re.search(r"<([0-9.]+)>\s*$", line)
    t = float(m.group(1)) * 1000 if m else 0.0
    if " rename(" in line or line.split(" ", 1)[-1].startswith("rename("):
        if '"%s"' % record in line.split(",", 1)[-1]:
            renames += 1
        ms += t
    elif "fsync(" in line:
        fsyncs += 1
        ms += t
        longest = max(longest, t)
print(f"{binp} run {run}: {renames} writes of the record, {fsyncs} fsyncs, "
      f"{ms:.1f} ms in fsync and rename, longest fsync {longest:.1f} ms")
PY
    rm -rf "$data" "$log"
  done
done
