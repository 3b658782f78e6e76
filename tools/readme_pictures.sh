#!/usr/bin/env bash
# The README's pictures, drawn by the game itself (--screenshot) and scaled down to a
# quarter of the iPad's pixels: the start screen, and a question of level 3.
#
#   ./tools/readme_pictures.sh [PROGRAM]      (default: build/tallyfruit)
#
# Needs python3-pil and optipng (as the picture generators do).
set -euo pipefail
cd "$(dirname "$0")/.."
prog=${1:-build/tallyfruit}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$prog" --headless --seed 7 --data-dir "$work/a" --run-ms 3600 --screenshot 3500:"$work/start.png" >/dev/null
"$prog" --headless --seed 7 --data-dir "$work/b" --level 3 --autoplay correct --run-ms 9100 \
        --screenshot 9000:"$work/question.png" >/dev/null
mkdir -p docs
for name in start question; do
  /usr/bin/python3 -c "
import sys
from PIL import Image
Image.open(sys.argv[1]).convert('RGB').resize((576, 768), Image.LANCZOS).save(sys.argv[2])
" "$work/$name.png" "docs/$name.png"
  optipng -quiet -o2 "docs/$name.png" || true
done
echo "readme_pictures.sh: docs/start.png docs/question.png"
