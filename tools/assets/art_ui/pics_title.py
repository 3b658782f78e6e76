"""The title "Tallyfruit" of the start screen and the level chooser's number badges."""
import math

import cairo

import common as C
from common import style

# Letter colours run through the level palette so the title shows every level's fruit.
TITLE_COLOURS = [style.LEVEL_COLOUR[n] for n in (1, 5, 3, 2, 4, 6, 7, 8, 1, 5)]
TITLE_RIM = (92, 46, 20)


def title_letters(ctx, text, size):
    """Advance of every letter at size, for laying letters out one by one. The brand keeps
    its own face in every language."""
    C.set_face(ctx, size, C.BRAND_FACE)
    out = []
    for ch in text:
        xb, yb, w, h, xa, ya = ctx.text_extents(ch)
        out.append((ch, xa, xb, w))
    return out


def title_word(ctx, cx, baseline, size, text, colours=TITLE_COLOURS, tilt=5.0, bob=0.06,
               box=None):
    """The word with letters that tilt and bob a little, one sticker border round all;
    `box` (x, y, w, h), the room it stands in, goes into the picture's "fit" records."""
    letters = title_letters(ctx, text, size)
    squeeze = -size * 0.02      # letters a touch closer: the shared border joins them
    total = sum(a for _, a, _, _ in letters) + squeeze * (len(letters) - 1)
    x = cx - total / 2
    placed = []
    for i, (ch, adv, xb, w) in enumerate(letters):
        rot = math.radians(tilt * (1 if i % 2 == 0 else -1))
        dy = -size * bob * math.sin(i * 1.3)
        placed.append((ch, x, baseline + dy, rot, xb, w))
        x += adv + squeeze

    def letter_path(c, p):
        ch, lx, ly, rot, xb, w = p
        c.save()
        c.translate(lx + xb + w / 2, ly - size * 0.35)
        c.rotate(rot)
        c.move_to(-w / 2 - xb, size * 0.35)
        C.set_face(c, size, C.BRAND_FACE)
        c.text_path(ch)
        c.restore()

    border = size * 0.11
    # shadow, rim, white border: drawn for all letters before any fill, so they merge
    def word_path(c):
        for p in placed:
            letter_path(c, p)
    if box:
        C.record_fit(box, C.path_ink(ctx, word_path, border + C.OUT * 1.6, size * 0.05))
    for dy, radius, col, alpha in ((size * 0.05, border + C.OUT * 1.6, (60, 30, 10), 0.3),
                                   (0, border + C.OUT * 1.6, TITLE_RIM, 1.0),
                                   (0, border, (255, 255, 255), 1.0)):
        ctx.save()
        ctx.translate(0, dy)
        C.dilate(ctx, word_path, radius, col, alpha)
        ctx.restore()
    for i, p in enumerate(placed):
        col = colours[i % len(colours)]
        ctx.new_path()
        letter_path(ctx, p)
        x0, y0, x1, y1 = ctx.path_extents()
        pat = cairo.LinearGradient(0, y0, 0, y1)
        pat.add_color_stop_rgb(0, *[v / 255 for v in style.lighter(col, 0.35)])
        pat.add_color_stop_rgb(0.6, *[v / 255 for v in col])
        pat.add_color_stop_rgb(1, *[v / 255 for v in style.darker(col, 0.85)])
        ctx.set_source(pat)
        ctx.fill_preserve()
        ctx.set_line_width(1.4)
        C.rgb(ctx, style.darker(col, 0.6))
        ctx.stroke()
    return placed


def cherry_pair(ctx, x, y, s):
    """Two cherries on a shared stem, hanging from (x, y)."""
    red = (226, 36, 52)
    stem = (110, 70, 34)
    for dx in (-16, 14):
        ctx.new_path()
        ctx.move_to(x, y)
        ctx.curve_to(x + dx * 0.3 * s, y + 10 * s, x + dx * s, y + 18 * s, x + dx * s, y + 34 * s)
        ctx.set_line_width(3.2 * s)
        C.rgb(ctx, stem)
        ctx.stroke()
    leaf_col = (104, 178, 64)

    def leaf(c):
        c.new_sub_path()
        c.move_to(x, y)
        c.curve_to(x + 10 * s, y - 16 * s, x + 26 * s, y - 14 * s, x + 32 * s, y - 6 * s)
        c.curve_to(x + 22 * s, y + 4 * s, x + 8 * s, y + 4 * s, x, y)
        c.close_path()
    C.paint(ctx, leaf, leaf_col, light_alpha=0.5, width=2.4)
    for dx in (-16, 14):
        C.paint(ctx, lambda c, dx=dx: C.ellipse(c, x + dx * s, y + 44 * s, 13 * s, 12.5 * s),
                red, light_alpha=0.8, width=2.6)


def header(ctx, w, h):
    text = C.label("title")
    size = 124
    # shrink until the whole word with its border fits the picture
    while True:
        letters = title_letters(ctx, text, size)
        total = sum(a for _, a, _, _ in letters)
        if total + size * 0.5 <= w - 20 or size <= 60:
            break
        size -= 2
    placed = title_word(ctx, w / 2 - 8, h * 0.70, size, text, box=(0, 0, w, h))
    # the dot of the "i"s becomes a cherry pair; one at the end to finish the word
    ch, lx, ly, rot, xb, lw = placed[-1]
    cherry_pair(ctx, lx + xb + lw + 18, 18, 1.15)


def shine(ctx, x, y, r):
    C.paint(ctx, lambda c: C.star_path(c, x, y, r, r * 0.45, round_r=r * 0.12), (255, 230, 110),
            outline=(190, 130, 20), shade=False, light=False, width=2)


def chooser_badge(ctx, w, h, level):
    """A round-cornered plaque in the level's colour with the level's number."""
    col = style.LEVEL_COLOUR[level]
    rim = style.darker(col, 0.55)
    m = 3.0
    r = min(w, h) * 0.34

    def plate(c):
        C.rounded_rect(c, m, m, w - 2 * m, h - 2 * m - 3, r)

    C.drop_shadow(ctx, plate, dy=3, alpha=0.28)
    ctx.new_path()
    plate(ctx)
    C.rgb(ctx, rim)
    ctx.fill()
    ctx.new_path()
    C.rounded_rect(ctx, m + 3, m + 3, w - 2 * m - 6, h - 2 * m - 9, r - 3)
    C.rgb(ctx, (255, 255, 255))
    ctx.fill()

    def face(c):
        C.rounded_rect(c, m + 7, m + 7, w - 2 * m - 14, h - 2 * m - 17, r - 7)
    ctx.new_path()
    face(ctx)
    pat = cairo.LinearGradient(0, m, 0, h - m)
    pat.add_color_stop_rgb(0, *[v / 255 for v in style.lighter(col, 0.3)])
    pat.add_color_stop_rgb(1, *[v / 255 for v in style.darker(col, 0.85)])
    ctx.set_source(pat)
    ctx.fill()
    C.soft_spot(ctx, w * 0.35, h * 0.3, w * 0.22, h * 0.12, (255, 255, 255), 0.35)
    C.flat_words(ctx, [str(level)], m + 7, m + 5, w - 2 * m - 14, h - 2 * m - 13,
                 h * 0.62, (255, 255, 255), outline=rim, outline_w=2.2, what="badge")
    # Every badge wears the same two stars, sized to the badge.
    s = min(w, h)
    shine(ctx, w - s * 0.17, s * 0.17, s * 0.12)
    shine(ctx, s * 0.17, h - s * 0.24, s * 0.085)


# Label sizes of the level chooser's tiles.
CHOOSER = {1: (120, 89), 2: (78, 65), 3: (91, 65), 4: (113, 65), 5: (112, 65),
           6: (123, 89), 7: (122, 89), 8: (94, 70)}


def catalog():
    out = [dict(path="images/sceneStart/header.png", w=638, h=185, draw=header)]
    for n, (w, h) in CHOOSER.items():
        out.append(dict(path="images/sceneChooseLevel/level%dtext.png" % n, w=w, h=h,
                        draw=chooser_badge, kw=dict(level=n)))
    return out
