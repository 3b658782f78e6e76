#!/usr/bin/python3
"""Draw the program's icon from the game's own art: the orange of level 3, come alive and
waving, on a meadow under the sky of the start screen.

    /usr/bin/python3 tools/assets/icon/make.py [--no-optipng]

Writes assets/icons/tallyfruit-N.png for N in SIZES (the desktop menu's icon theme sizes;
the window icon is the 128 one) and the "images_icons" section of assets/manifest.json (each size
is its own picture, so none has an @2x twin). Every
size is drawn from the same vector source, never scaled from another picture. Run it after
art_scene/make.py has been changed: it borrows that generator's fruit and character
drawings. Needs python3-cairo and (for smaller files) optipng.
"""
import os
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art_scene"))

import common  # noqa: E402  (the scenery generator's helpers; also puts style on the path)
import fruits  # noqa: E402
import make as scene_make  # noqa: E402  (manifest writer and optipng of that generator)
import style  # noqa: E402

SIZES = (48, 128, 256, 512)
DESIGN = 512.0  # the drawing's own units; each size scales it
LEVEL = 3       # the orange: round, bright, reads at 48 px
OUT_DIR = os.path.join(scene_make.ASSETS, "icons")

SKY_LOW = (236, 246, 250)
TILE_RIM = style.darker(style.SKY_TOP, 0.7)


def tile_path(ctx):
    common.rounded_rect(ctx, 20, 20, DESIGN - 40, DESIGN - 40, 104)


def draw_icon(ctx, w, h):
    k = w / DESIGN
    ctx.scale(k, k)
    # sky
    ctx.new_path()
    tile_path(ctx)
    common.vgradient(ctx, 0, 20, DESIGN, DESIGN - 20, [(0, style.SKY_TOP), (1, SKY_LOW)])
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    # a sun in the corner, two small clouds
    common.soft_spot(ctx, 400, 112, 120, 120, (255, 236, 150), 0.55)
    common.paint_shape(ctx, lambda c: common.ellipse(c, 400, 112, 46, 46), (255, 214, 64),
                       width=8, shade=0.12)
    for cx, cy, s in ((120, 118, 1.0), (300, 70, 0.7)):
        common.paint_shape(ctx, lambda c, cx=cx, cy=cy, s=s: common.scallop(
            c, cx, cy, 64 * s, 26 * s, 5, depth=0.3), style.WHITE, width=6, shade=0.1,
            outline_tone=(196, 222, 240))
    # meadow
    common.paint_shape(ctx, lambda c: common.ellipse(c, 256, 560, 380, 170), style.GRASS,
                       width=10, shade=0.18, outline_tone=style.GRASS_DARK)
    ctx.restore()
    # the character stands on the meadow, over the rim of the tile
    ctx.save()
    scale = 2.4
    fw, fh = 125, 179
    ctx.translate(246 - fw * scale / 2, 468 - fh * scale)
    ctx.scale(scale, scale)
    fruits.draw_character(ctx, fw, fh, LEVEL, "wave", 0)
    ctx.restore()
    # the rim last, so the tile reads as one shape on any panel
    ctx.new_path()
    tile_path(ctx)
    common.rgb(ctx, TILE_RIM)
    ctx.set_line_width(12)
    ctx.stroke()


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    files, entries = [], {}
    for n in SIZES:
        surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, n, n)
        ctx = cairo.Context(surf)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        draw_icon(ctx, n, n)
        surf.flush()
        rel = "icons/tallyfruit-%d.png" % n
        surf.write_to_png(os.path.join(scene_make.ASSETS, rel))
        files.append(os.path.join(scene_make.ASSETS, rel))
        entries[rel] = {"width": n, "height": n, "single": True}
    if "--no-optipng" not in sys.argv:
        scene_make.optipng(files)
    scene_make.update_manifest({"images_icons": entries})
    print("icon/make.py: %d icons written" % len(files))


if __name__ == "__main__":
    main()
