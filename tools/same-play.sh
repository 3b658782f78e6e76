#!/bin/bash
# Two builds of the game play the same: for every device profile and a few seeds, a headless
# bot plays all eight levels with each binary, and the trace (every bus event with its game
# time) and every file left in the data folder must be byte for byte the same.
#
#   tools/same-play.sh OLD_BINARY NEW_BINARY [SEEDS...]     (seeds default: 1 2 3)
#
# Runs use the source tree's assets (or $TALLYFRUIT_ASSETS). Exit status 0 when every run
# matches; otherwise the first difference of each run that differs is printed.
set -u
old=${1:?old binary}
new=${2:?new binary}
shift 2
seeds=("$@")
[ ${#seeds[@]} -eq 0 ] && seeds=(1 2 3)
here=$(cd "$(dirname "$0")/.." && pwd)
assets=${TALLYFRUIT_ASSETS:-$here/assets}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

devices=$("$new" --device list | awk 'NF {print $1}')
# The bot's answers: right every time, a wrong one now and then (the seed picks), and a
# player with every grown-up's setting on (practice, hints, reading aloud...).
plans=(correct random settings)
# Game time: all eight levels with the instructions and celebrations take about 14 minutes.
runMs=${TALLYFRUIT_SAME_PLAY_MS:-900000}

play() {  # binary outdir device seed plan
  local bin=$1 out=$2 device=$3 seed=$4 plan=$5 policy=$5
  mkdir -p "$out/data"
  if [ "$plan" = settings ]; then
    policy=random
    printf '%s' '{"grownups":{"relaxed":false,"readAll":true,"nearChoices":true,"practise":true,"hints":true,"listenFirst":true}}' \
      > "$out/data/databox_custom.json"
  fi
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --assets "$assets" --data-dir "$out/data" \
    --device "$device" --seed "$seed" --autoplay "$policy" --run-ms "$runMs" --trace "$out/trace.jsonl" \
    > "$out/stdout" 2> "$out/stderr"
  echo $? > "$out/status"
}

runs=0 differ=0
for device in $devices; do
  for seed in "${seeds[@]}"; do
    for plan in "${plans[@]}"; do
      name="$device-$seed-$plan"
      play "$old" "$work/old/$name" "$device" "$seed" "$plan" &
      play "$new" "$work/new/$name" "$device" "$seed" "$plan" &
      wait
      runs=$((runs + 1))
      a=$work/old/$name b=$work/new/$name
      problem=""
      cmp -s "$a/status" "$b/status" || problem="exit status $(cat "$a/status") / $(cat "$b/status")"
      [ -z "$problem" ] && ! cmp -s "$a/trace.jsonl" "$b/trace.jsonl" &&
        problem="trace: $(cmp "$a/trace.jsonl" "$b/trace.jsonl" 2>&1 | head -1)"
      if [ -z "$problem" ]; then
        # Every file the game left, by name and content (the data folder's own listing too).
        la=$(cd "$a/data" && find . -type f | sort) lb=$(cd "$b/data" && find . -type f | sort)
        if [ "$la" != "$lb" ]; then
          problem="files: $(diff <(echo "$la") <(echo "$lb") | grep '^[<>]' | head -3 | tr '\n' ' ')"
        else
          for f in $la; do
            cmp -s "$a/data/$f" "$b/data/$f" || { problem="$f differs"; break; }
          done
        fi
      fi
      events=$(wc -l < "$b/trace.jsonl" 2>/dev/null || echo 0)
      if [ -n "$problem" ]; then
        differ=$((differ + 1))
        echo "DIFFERS $name ($events events): $problem"
      else
        echo "same    $name ($events events, exit $(cat "$b/status"))"
      fi
    done
  done
done
echo "$runs runs, $differ differ"
[ "$differ" -eq 0 ]
