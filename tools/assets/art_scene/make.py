#!/usr/bin/python3
"""Regenerate every scenery, fruit and creature picture and all sprite sheets.

    /usr/bin/python3 tools/assets/art_scene/make.py [--only SUBSTRING] [--no-optipng]

Writes under assets/images/ and updates the "images_scene" and "sheets" sections of
assets/manifest.json. preview.py lays the results out as the scenes do, for checking by
eye. Needs python3-cairo, python3-pil and (for smaller files) optipng.
"""
import argparse
import fcntl
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

import catalog  # noqa: E402
import common  # noqa: E402
import creatures  # noqa: E402
import fruits  # noqa: E402
import scenery  # noqa: E402
import sheet_table  # noqa: E402
import sheets  # noqa: E402

DRAW = {
    "fruit": lambda ctx, w, h, p: fruits.draw_fruit(ctx, w, h, p["level"], p["patch"]),
    "icon": lambda ctx, w, h, p: creatures.draw_icon(ctx, w, h, p["what"]),
    "sky": lambda ctx, w, h, p: scenery.draw_sky(ctx, w, h, p["level"]),
    "treetop": lambda ctx, w, h, p: scenery.draw_treetop(ctx, w, h, p["level"], glow=False),
    "treeglow": lambda ctx, w, h, p: scenery.draw_treetop(ctx, w, h, p["level"], glow=True),
    "trunk": lambda ctx, w, h, p: scenery.draw_trunk(ctx, w, h, p["level"]),
    "base": lambda ctx, w, h, p: scenery.draw_base(ctx, w, h, p["level"]),
    "frontgrass": lambda ctx, w, h, p: scenery.draw_front_grass(ctx, w, h, p["level"]),
    "flowerrow": lambda ctx, w, h, p: scenery.draw_flower_row(ctx, w, h, p["level"]),
    "flower": lambda ctx, w, h, p: scenery.draw_flower(ctx, w, h, p["level"], p["name"]),
    "qcloud": lambda ctx, w, h, p: scenery.draw_question_cloud(ctx, w, h, p["level"]),
    "cloud": lambda ctx, w, h, p: scenery.draw_cloud(ctx, w, h),
    "petal": lambda ctx, w, h, p: scenery.draw_particle_flower(ctx, w, h, p["n"]),
    "mask": lambda ctx, w, h, p: scenery.draw_mask(ctx, w, h),
    "storysky": lambda ctx, w, h, p: scenery.draw_story_background(ctx, w, h),
    "bigballoon": lambda ctx, w, h, p: scenery.draw_big_balloon(ctx, w, h),
    "topballoon": lambda ctx, w, h, p: scenery.draw_top_balloon(ctx, w, h),
    "footer": lambda ctx, w, h, p: scenery.draw_footer(ctx, w, h),
    "lawn": lambda ctx, w, h, p: scenery.draw_lawn(ctx, w, h),
    "starttree": lambda ctx, w, h, p: scenery.draw_start_tree(ctx, w, h),
    "choosertree": lambda ctx, w, h, p: scenery.draw_chooser_tree(ctx, w, h),
}

BIG = 30 * 1024  # files above this get optipng


def at2x(path):
    base, ext = os.path.splitext(path)
    return base + "@2x" + ext


def write_image(rel, w, h, kind, params):
    full = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    written = []
    for scale, target in ((1, full), (2, at2x(full))):
        surf = common.render(lambda ctx, ww, hh: DRAW[kind](ctx, ww, hh, params), w, h, scale)
        assert (surf.get_width(), surf.get_height()) == (w * scale, h * scale)
        if target.endswith(".jpg"):
            sheets.to_pil(surf).convert("RGB").save(target, "JPEG", quality=88, optimize=True)
        else:
            surf.write_to_png(target)
        written.append(target)
    return written


def update_manifest(sections):
    """Replace only our sections, under the shared lock, by write-and-rename."""
    os.makedirs(ASSETS, exist_ok=True)
    path = os.path.join(ASSETS, "manifest.json")
    with open(os.path.join(ASSETS, ".manifest.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        data = {}
        if os.path.exists(path):
            with open(path) as f:
                try:
                    data = json.load(f)
                except ValueError:
                    print("make.py: manifest.json unreadable, starting a new one", file=sys.stderr)
        data.update(sections)
        fd, tmp = tempfile.mkstemp(dir=ASSETS, prefix=".manifest.", suffix=".tmp")
        with os.fdopen(fd, "w") as f:
            json.dump(data, f, indent=2)
            f.write("\n")
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)


def optipng(files):
    if not shutil.which("optipng"):
        print("make.py: optipng not found, files stay unoptimised", file=sys.stderr)
        return
    big = [f for f in files if f.endswith(".png") and os.path.getsize(f) > BIG]
    for i in range(0, len(big), 8):
        subprocess.run(["optipng", "-quiet", "-o2"] + big[i:i + 8], check=False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--only", help="make only pictures whose path contains this")
    ap.add_argument("--no-optipng", action="store_true")
    args = ap.parse_args()
    images = {}
    files = []
    for rel, w, h, kind, params in catalog.image_list():
        images[rel] = {"width": w, "height": h}
        if args.only and args.only not in rel:
            continue
        files += write_image(rel, w, h, kind, params)
    sheet_entries = {}
    for folder, cw, ch, kind, frames in sheet_table.sheets():
        rel = "images/levels/" + folder
        sheet_entries[rel] = {"width": cw, "height": ch, "frames": len(frames)}
        if args.only and args.only not in rel + "/sprite.png":
            continue
        sheets.build_sheet(ASSETS, folder, cw, ch, kind, frames)
        files += [os.path.join(ASSETS, rel, "sprite.png"), os.path.join(ASSETS, rel, "sprite@2x.png")]
    if not args.no_optipng:
        optipng(files)
    update_manifest({"images_scene": dict(sorted(images.items())),
                     "sheets": dict(sorted(sheet_entries.items()))})
    print("make.py: %d files written, %d pictures and %d sheets listed"
          % (len(files), len(images), len(sheet_entries)))


if __name__ == "__main__":
    main()
