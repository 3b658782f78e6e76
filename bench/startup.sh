#!/usr/bin/env bash
# Whole-process start-up: `tallyfruit --headless --run-ms 0`, timed over repeated runs.
# Usage: bench/startup.sh [path/to/tallyfruit] [runs]
set -euo pipefail
BIN=${1:-build/tallyfruit}
RUNS=${2:-20}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
"$BIN" --headless --data-dir "$DATA" --run-ms 0 >/dev/null 2>&1  # warm the file cache
python3 - "$BIN" "$DATA" "$RUNS" <<'PY'
import subprocess, sys, time, statistics
binp, data, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
times = []
for _ in range(runs):
    t = time.perf_counter()
    subprocess.run([binp, "--headless", "--data-dir", data, "--run-ms", "0"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append((time.perf_counter() - t) * 1000)
times.sort()
print(f"headless --run-ms 0 over {runs} runs: median {statistics.median(times):.1f} ms, "
      f"min {times[0]:.1f} ms, max {times[-1]:.1f} ms")
PY
