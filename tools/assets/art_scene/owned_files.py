#!/usr/bin/python3
"""Print every file under assets/ that make.py writes (for pathspec-limited commits)."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import catalog  # noqa: E402
import sheet_table  # noqa: E402

for rel, *_ in catalog.image_list():
    base, ext = os.path.splitext(rel)
    print("assets/" + rel)
    print("assets/" + base + "@2x" + ext)
for folder, *_ in sheet_table.sheets():
    for f in ("sprite.png", "sprite@2x.png", "sprite.json", "sprite@2x.json"):
        print("assets/images/levels/%s/%s" % (folder, f))
