"""The picture the share e-mail carries: the title over a sunny scene with level fruits.

Mail programs show attachments by their content, so it is a plain JPEG; the game keeps
it among its resources under a ".txt" name and copies it out before mailing.
"""
import io
import os

import cairo

import common as C
from common import style
import pics_instructions as PI
import pics_title

W, H = 1200, 630
PATH = "images/android/appImage.jpg.txt"


def scene(ctx, w, h):
    sky = cairo.LinearGradient(0, 0, 0, h)
    sky.add_color_stop_rgb(0, *[v / 255 for v in style.SKY_TOP])
    sky.add_color_stop_rgb(0.75, *[v / 255 for v in (206, 236, 250)])
    sky.add_color_stop_rgb(1, *[v / 255 for v in (255, 244, 214)])
    ctx.set_source(sky)
    ctx.paint()
    # clouds
    for cx, cy, s in ((170, 120, 1.0), (1010, 90, 0.8), (900, 300, 0.6), (300, 330, 0.5)):
        ctx.new_path()
        PI.cloud_path(ctx, cx, cy, 220 * s, 90 * s)
        C.rgb(ctx, (255, 255, 255), 0.9)
        ctx.fill()
    # hills
    for x, y, rx, ry, col in ((200, 640, 520, 170, (120, 196, 72)),
                              (1000, 650, 560, 190, (104, 182, 62)),
                              (600, 700, 760, 190, (132, 206, 80))):
        C.paint(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: C.ellipse(c, x, y, rx, ry), col,
                outline=style.darker(col, 0.75), light_alpha=0.3)
    # flowers dotted on the grass
    for fx, fy, col in ((120, 560, (255, 214, 60)), (260, 600, (236, 90, 140)),
                        (930, 570, (255, 255, 255)), (1080, 600, (255, 214, 60)),
                        (700, 610, (236, 90, 140))):
        for k in range(5):
            import math
            a = k * 2 * math.pi / 5
            C.ellipse(ctx, fx + math.cos(a) * 7, fy + math.sin(a) * 7, 6, 6)
            C.rgb(ctx, col)
            ctx.fill()
        C.ellipse(ctx, fx, fy, 4.5, 4.5)
        C.rgb(ctx, (246, 146, 30))
        ctx.fill()
    # the title
    placed = pics_title.title_word(ctx, w / 2 - 10, 215, 150, C.label("title"),
                                   box=(0, 0, w, h))
    ch, lx, ly, rot, xb, lw = placed[-1]
    pics_title.cherry_pair(ctx, lx + xb + lw + 22, 70, 1.4)
    # a question cloud and three fruits, the way the game asks
    PI.game_view(ctx, 2, "2 + 3 =", (4, 5, 6), 5, 330, 270, 540, 290, what="share picture")
    # fruits of other levels resting on the hills
    for level, x, bottom, hgt in ((1, 140, 520, 150), (3, 1060, 520, 130), (8, 980, 575, 95),
                                  (6, 240, 590, 90)):
        PI.fruit(ctx, level, x, bottom, hgt)
    C.words_in_box(ctx, [C.label("shareLine")], 0, 560, w, 66, 54, (246, 146, 30),
                   what="share line")


def write(entry, rel=PATH):
    """Write the picture to rel (under assets/); returns its "fit" records."""
    from PIL import Image
    del C.FITS[:]
    surf = C.render(scene, W, H, 1)
    fits = list(C.FITS)
    buf = surf.get_data()
    img = Image.frombuffer("RGBA", (W, H), bytes(buf), "raw", "BGRA", 0, 1).convert("RGB")
    out = os.path.join(C.ASSETS, rel)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    data = io.BytesIO()
    img.save(data, "JPEG", quality=88, optimize=True)
    with open(out, "wb") as f:
        f.write(data.getvalue())
    return fits


def catalog():
    return [dict(path=PATH, w=W, h=H, writer=write, single=True, draw=scene, words=True)]
