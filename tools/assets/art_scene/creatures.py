"""Bees, birds, butterflies, balloons, stars, confetti and streamers.

Each function draws one frame into a w x h box; `key` says which frame.
"""
import math

import style
from common import (OUT, ellipse, paint_shape, rgb, smooth_closed, soft_spot, sparkle,
                    star_path, stroke_line)

DARK = (60, 40, 40)


def _eye(ctx, x, y, r):
    ellipse(ctx, x, y, r, r * 1.1)
    rgb(ctx, (255, 255, 255))
    ctx.fill()
    ellipse(ctx, x - r * 0.25, y + r * 0.1, r * 0.62, r * 0.7)
    rgb(ctx, (40, 28, 30))
    ctx.fill()
    ellipse(ctx, x - r * 0.05, y - r * 0.2, r * 0.24, r * 0.24)
    rgb(ctx, (255, 255, 255))
    ctx.fill()


# ---------------------------------------------------------------- bee (faces left)

def draw_bee(ctx, w, h, key=0, small=False):
    """key 0 wings up, 1 level, 2 down."""
    k = w / 124.0
    ctx.save()
    ctx.scale(k, k)
    cx, cy = 64, 76
    yellow = (255, 204, 40)
    wing = (225, 244, 255)
    ang = {0: -0.75, 1: -0.25, 2: 0.2}[key]
    lw = OUT / k if small else OUT
    # back wing, stinger, body, front wing
    for dx, a, s in ((10, ang - 0.35, 0.85), (0, ang, 1.0)):
        ctx.save()
        ctx.translate(cx + dx, cy - 20)
        ctx.rotate(a)
        paint_shape(ctx, lambda c: ellipse(c, 0, -17 * s, 13 * s, 20 * s), wing,
                    outline_tone=(120, 160, 200), width=lw * 0.8, shade=0.1, light=0.8)
        ctx.restore()
        if dx == 10:
            ctx.new_path()
            ctx.move_to(cx + 40, cy - 4)
            ctx.line_to(cx + 56, cy + 3)
            ctx.line_to(cx + 40, cy + 10)
            ctx.close_path()
            rgb(ctx, (70, 50, 40))
            ctx.fill()
    body = lambda c: ellipse(c, cx, cy, 42, 32)
    paint_shape(ctx, body, yellow, width=lw, outline_tone=(150, 96, 20))
    ctx.save()
    ctx.new_path()
    body(ctx)
    ctx.clip()
    for sx in (2, 22):
        ctx.new_path()
        ctx.move_to(cx + sx, cy - 40)
        ctx.curve_to(cx + sx + 8, cy - 10, cx + sx + 8, cy + 10, cx + sx, cy + 40)
        ctx.line_to(cx + sx + 11, cy + 40)
        ctx.curve_to(cx + sx + 19, cy + 10, cx + sx + 19, cy - 10, cx + sx + 11, cy - 40)
        ctx.close_path()
        rgb(ctx, (70, 50, 40))
        ctx.fill()
    ctx.restore()
    ctx.new_path()
    body(ctx)
    rgb(ctx, (150, 96, 20))
    ctx.set_line_width(lw)
    ctx.stroke()
    # face on the left end
    _eye(ctx, cx - 22, cy - 8, 8.5)
    soft_spot(ctx, cx - 28, cy + 10, 7, 4.5, (255, 120, 110), 0.6)
    stroke_line(ctx, [(cx - 34, cy + 6), (cx - 28, cy + 12), (cx - 21, cy + 8)], (110, 50, 30), 2.4)
    # feelers
    for dx in (-8, 2):
        stroke_line(ctx, [(cx - 20 + dx, cy - 28), (cx - 26 + dx, cy - 44), (cx - 34 + dx, cy - 50)],
                    (70, 50, 40), 2.6)
        ellipse(ctx, cx - 34 + dx, cy - 50, 3.6, 3.6)
        rgb(ctx, (70, 50, 40))
        ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- bird (faces right)

BIRD_BLUE = (70, 160, 230)


def draw_bird(ctx, w, h, key=0, small=False):
    """key 0..7: one wing beat (up, down and back up)."""
    k = w / 150.0
    ctx.save()
    ctx.scale(k, k)
    lw = OUT / k if small else OUT
    phase = key / 8.0 * 2 * math.pi
    lift = math.cos(phase)          # 1 wings up, -1 down
    bob = -math.sin(phase) * 3
    cx, cy = 72, 78 + bob
    col = BIRD_BLUE
    belly = (255, 236, 200)

    def wing(c, far):
        # a rounded feathered wing hinged at the shoulder
        bx = cx - 2 + (8 if far else 0)
        tipy = cy - 8 - lift * 44
        pts = [(bx + 12, cy - 8), (bx + 2, (cy - 8 + tipy) / 2 - 4), (bx - 14, tipy),
               (bx - 26, tipy + 6 + lift * 4), (bx - 22, (cy + tipy) / 2 + 2), (bx - 16, cy - 2)]
        smooth_closed(c, pts, 0.8)
    paint_shape(ctx, lambda c: wing(c, True), style.darker(col, 0.8), width=lw, shade=0.1)
    # tail
    tail = [(cx - 36, cy + 2), (cx - 66, cy - 12), (cx - 62, cy + 6), (cx - 68, cy + 20), (cx - 34, cy + 14)]
    paint_shape(ctx, lambda c: smooth_closed(c, tail, 0.4), style.darker(col, 0.85), width=lw)
    body = [(cx + 34, cy - 8), (cx + 26, cy - 28), (cx + 4, cy - 30), (cx - 22, cy - 18),
            (cx - 40, cy + 4), (cx - 18, cy + 24), (cx + 14, cy + 24), (cx + 34, cy + 10)]
    bp = lambda c: smooth_closed(c, body)
    paint_shape(ctx, bp, col, width=lw)
    ctx.save()
    ctx.new_path()
    bp(ctx)
    ctx.clip()
    ellipse(ctx, cx + 8, cy + 18, 26, 14)
    rgb(ctx, belly)
    ctx.fill()
    ctx.restore()
    ctx.new_path()
    bp(ctx)
    rgb(ctx, style.darker(col))
    ctx.set_line_width(lw)
    ctx.stroke()
    # beak and eye
    ctx.new_path()
    ctx.move_to(cx + 31, cy - 10)
    ctx.line_to(cx + 50, cy - 3)
    ctx.line_to(cx + 31, cy + 4)
    ctx.close_path()
    rgb(ctx, (250, 170, 30))
    ctx.fill_preserve()
    rgb(ctx, (190, 110, 20))
    ctx.set_line_width(lw * 0.7)
    ctx.stroke()
    ellipse(ctx, cx + 18, cy - 12, 7, 7.6)
    rgb(ctx, (255, 255, 255))
    ctx.fill()
    ellipse(ctx, cx + 20, cy - 11, 4.4, 5)
    rgb(ctx, (40, 28, 30))
    ctx.fill()
    ellipse(ctx, cx + 21.5, cy - 13, 1.7, 1.7)
    rgb(ctx, (255, 255, 255))
    ctx.fill()
    soft_spot(ctx, cx + 16, cy + 2, 6, 4, (255, 130, 140), 0.6)
    paint_shape(ctx, lambda c: wing(c, False), style.lighter(col, 0.15), width=lw, shade=0.15)
    ctx.restore()


# ---------------------------------------------------------------- butterfly (top view, head up)

BUTTERFLY = {"pink": ((250, 130, 190), (200, 70, 150)),
             "purple": ((170, 110, 220), (110, 60, 170)),
             "white": ((252, 252, 255), (170, 180, 210)),
             "yellow": ((255, 214, 50), (230, 140, 20))}


def draw_butterfly(ctx, w, h, key=("yellow", 0), open_k=None):
    colour, frame = key
    main, spot = BUTTERFLY[colour]
    cx, cy = w / 2.0, h / 2.0 + 1
    s = min(w, h) / 57.0
    # frame 0 wide open, frame 1 half closed (narrower)
    k = open_k if open_k is not None else (1.0 if frame == 0 else 0.55)
    if colour == "pink":
        # the pink sheet frames differ in size: fit the wings to each box
        k = (w - 6) / 50.0
        s = (h - 6) / 44.0
    outline = style.darker(spot, 0.8)
    lw = max(1.6, OUT * s * 0.7)
    for side in (-1, 1):
        up = [(cx, cy - 2 * s), (cx + side * 10 * s * k, cy - 20 * s), (cx + side * 25 * s * k, cy - 21 * s),
              (cx + side * 24 * s * k, cy - 6 * s), (cx + side * 4 * s * k, cy + 1 * s)]
        lo = [(cx, cy + 1 * s), (cx + side * 18 * s * k, cy + 5 * s), (cx + side * 19 * s * k, cy + 17 * s),
              (cx + side * 8 * s * k, cy + 20 * s), (cx + side * 1 * s, cy + 8 * s)]
        for pts, fill in ((lo, style.mix(main, spot, 0.3)), (up, main)):
            paint_shape(ctx, lambda c, p=pts: smooth_closed(c, p, 0.9), fill, outline_tone=outline,
                        width=lw, shade=0.12, light=0.5)
        ellipse(ctx, cx + side * 15 * s * k, cy - 12 * s, 4.2 * s * max(k, 0.5), 4.2 * s)
        rgb(ctx, spot)
        ctx.fill()
        ellipse(ctx, cx + side * 11 * s * k, cy + 11 * s, 2.6 * s * max(k, 0.5), 2.6 * s)
        rgb(ctx, (255, 255, 255), 0.85)
        ctx.fill()
    ellipse(ctx, cx, cy + 2 * s, 2.8 * s, 12 * s)
    rgb(ctx, (80, 50, 60))
    ctx.fill()
    ellipse(ctx, cx, cy - 11 * s, 3.4 * s, 3.4 * s)
    ctx.fill()
    for side in (-1, 1):
        stroke_line(ctx, [(cx, cy - 13 * s), (cx + side * 4 * s, cy - 19 * s), (cx + side * 7 * s, cy - 22 * s)],
                    (80, 50, 60), max(1.2, 1.4 * s))


# ---------------------------------------------------------------- icons for counting

def draw_icon(ctx, w, h, what):
    if what == "bee":
        # wings level so the whole bee fits the small box
        ctx.save()
        ctx.translate(-3, -8)
        draw_bee(ctx, w + 8, w + 8, 1, small=True)
        ctx.restore()
    elif what == "bird":
        ctx.save()
        ctx.translate(-12, -14)
        draw_bird(ctx, 64, 64, 2, small=True)
        ctx.restore()
    else:
        draw_butterfly(ctx, w, h, ("yellow", 0), open_k=0.95)


# ---------------------------------------------------------------- balloons

BALLOON = {"blue": (60, 150, 235), "green": (90, 196, 80), "purple": (160, 100, 210),
           "red": (230, 60, 60), "yellow": (255, 200, 40)}


def balloon(ctx, cx, top, bw, bh, colour, sway=0.0, string=1.0):
    """A toy balloon: round body, knot and a wavy string below."""
    bot = top + bh
    pts = []
    for i in range(40):
        t = 2 * math.pi * i / 40
        taper = 1 - 0.3 * ((1 - math.cos(t)) / 2) ** 2   # narrower towards the knot
        pts.append((cx + math.sin(t) * bw / 2 * taper, top + bh / 2 - math.cos(t) * bh / 2))
    sl = bh * 0.75 * string
    stroke_line(ctx, [(cx, bot + 4), (cx + 6 + sway * 8, bot + sl * 0.35), (cx - 5 + sway * 4, bot + sl * 0.7),
                      (cx + 2 + sway * 10, bot + sl)], (120, 110, 110), 1.8)
    ctx.new_path()
    ctx.move_to(cx - 5, bot + 6)
    ctx.line_to(cx + 5, bot + 6)
    ctx.line_to(cx, bot - 1)
    ctx.close_path()
    rgb(ctx, style.darker(colour, 0.8))
    ctx.fill()
    paint_shape(ctx, lambda c: smooth_closed(c, pts), colour, shade=0.22, light=0.8,
                light_at=(-0.4, -0.5), light_size=(0.22, 0.28))
    soft_spot(ctx, cx - bw * 0.2, top + bh * 0.22, bw * 0.07, bh * 0.08, (255, 255, 255), 0.9)


def draw_small_balloon(ctx, w, h, key):
    colour, frame = key
    sway = -1.0 if frame == 0 else 1.0
    if colour == "blue":
        bw, bh = 84, 104
    else:
        bw, bh = 88, 108
    cx = w / 2.0 + (sway * 1.5)
    top = 8 if colour == "blue" else 14
    ctx.save()
    ctx.translate(cx, top + bh / 2)
    ctx.rotate(sway * 0.03)
    ctx.translate(-cx, -(top + bh / 2))
    balloon(ctx, cx, top, bw, bh, BALLOON[colour], sway=sway, string=0.62)
    ctx.restore()


def draw_perfect(ctx, w, h, key):
    kind = key[0]
    if kind == "balloon":
        _, colour, frame = key
        sway = -1.0 if frame == 0 else 1.0
        bw, bh = w - 8, h * 0.58
        balloon(ctx, w / 2.0 + sway, 4, bw, bh, BALLOON[colour], sway=sway, string=0.62)
    elif kind == "streamer":
        _, colour, frame = key
        col = {"blue": (40, 150, 235), "orange": (250, 150, 30), "red": (230, 55, 70)}[colour]
        streamer(ctx, w, h, col, frame)
    else:
        i = key[1]
        cols = [(240, 60, 70), (50, 160, 240), (255, 200, 30), (90, 200, 80), (250, 130, 190),
                (160, 100, 220), (250, 150, 30)]
        col = cols[i]
        ctx.save()
        ctx.translate(w / 2.0, h / 2.0)
        if i == 4:
            ellipse(ctx, 0, 0, w / 2.0 - 1, h / 2.0 - 1)
        else:
            ctx.new_path()
            ctx.rectangle(-w / 2.0 + 1, -h / 2.0 + 1, w - 2, h - 2)
        rgb(ctx, col)
        ctx.fill_preserve()
        rgb(ctx, style.darker(col, 0.75))
        ctx.set_line_width(1.2)
        ctx.stroke()
        ctx.new_path()
        ctx.rectangle(-w / 2.0 + 2, -h / 2.0 + 2, w * 0.45, max(1.2, h * 0.22))
        rgb(ctx, style.lighter(col, 0.5))
        ctx.fill()
        ctx.restore()


def streamer(ctx, w, h, col, frame):
    """A curly paper ribbon falling from the top of its box."""
    amp = (w / 2.0 - 9) * (0.9 if frame == 0 else 0.75)
    n = 40
    turns = 2.2
    ph = 0.0 if frame == 0 else math.pi * 0.5
    pts = []
    for i in range(n + 1):
        t = i / float(n)
        y = 8 + t * (h - 18)
        x = w / 2.0 + math.sin(ph + t * turns * 2 * math.pi) * amp * (0.55 + 0.45 * t)
        pts.append((x, y))
    # a thin paper ribbon: many of them fly at once, so they stay light
    ow = max(4.5, w * 0.045)
    stroke_line(ctx, pts, style.darker(col, 0.7), ow + 2.2)
    stroke_line(ctx, pts, col, ow)
    stroke_line(ctx, [(x - ow * 0.2, y) for x, y in pts[2:-2]], style.lighter(col, 0.45), ow * 0.3)


# ---------------------------------------------------------------- confetti (white, tinted by the game)

def draw_confetti(ctx, w, h, key):
    pic, i = key
    # five places of the scrap within the frame, as it tumbles
    offs = [(10, 6), (24, 18), (12, 30), (30, 24), (14, 12)][i]
    ctx.save()
    ctx.translate(*offs)
    if pic == 0:
        pts = [(1, 3), (24, 0), (27, 15), (3, 18)]
    else:
        pts = [(1, 1), (11, 2), (13, 28), (3, 27)]
    ctx.new_path()
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()
    rgb(ctx, (255, 255, 255))
    ctx.fill_preserve()
    rgb(ctx, (196, 196, 196))
    ctx.set_line_width(1.4)
    ctx.stroke()
    ctx.new_path()
    if pic == 0:
        ctx.move_to(4, 12)
        ctx.line_to(24, 10)
    else:
        ctx.move_to(8, 5)
        ctx.line_to(9, 24)
    rgb(ctx, (226, 226, 226))
    ctx.set_line_width(3)
    ctx.stroke()
    ctx.restore()


# ---------------------------------------------------------------- star

def draw_star(ctx, w, h, key):
    cx, cy = w / 2.0, h / 2.0 + 4
    gold = (255, 200, 30) if key == 0 else (255, 218, 70)
    r = 70 if key == 0 else 74
    if key == 1:
        soft_spot(ctx, cx, cy - 4, 84, 84, (255, 240, 160), 0.55, hard=0.3)
    path = lambda c: star_path(c, cx, cy, r, r * 0.5)
    ctx.set_line_join(1)
    ctx.new_path()
    path(ctx)
    rgb(ctx, (214, 140, 10))
    ctx.set_line_width(OUT * 3)
    ctx.stroke()
    paint_shape(ctx, path, gold, outline=False, shade=0.2, light=0.8, light_at=(-0.25, -0.35),
                light_size=(0.3, 0.2))
    # a friendly face
    for s in (-1, 1):
        ellipse(ctx, cx + s * 15, cy - 2, 6, 8)
        rgb(ctx, (90, 50, 20))
        ctx.fill()
        ellipse(ctx, cx + s * 15 + 2, cy - 5, 2.2, 2.2)
        rgb(ctx, (255, 255, 255))
        ctx.fill()
        soft_spot(ctx, cx + s * 27, cy + 12, 8, 5, (255, 130, 90), 0.55)
    stroke_line(ctx, [(cx - 10, cy + 14), (cx, cy + 21), (cx + 10, cy + 14)], (110, 60, 20), 3.2)
    if key == 1:
        sparkle(ctx, cx + 44, cy - 46, 15)
        sparkle(ctx, cx - 52, cy + 30, 9)
    else:
        sparkle(ctx, cx - 30, cy - 28, 9, alpha=0.9)
