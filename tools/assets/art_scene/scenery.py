"""Skies, trees, grounds, flowers and clouds of the levels, the start screen and the
level chooser, and the pictures of the improved-score story.
"""
import math
import random

import cairo

import fruits
import style
from common import (OUT, ellipse, outlined_stroke, paint_shape, rgb, rounded_rect, scallop,
                    smooth_closed, smooth_open, soft_spot, sparkle, stroke_line, vgradient)

L = style.LEVEL_COLOUR
GRASS = style.GRASS
GRASS_D = style.GRASS_DARK
BARK = (150, 98, 58)

# Per-level tones: sky tint at the ground line, canopy green, ground green, flower colours.
SKY_TINT = {0: (255, 236, 200)}
SKY_TINT.update({lv: style.mix(L[lv], (255, 255, 255), 0.72) for lv in L})
CANOPY = {1: (86, 170, 64), 2: (78, 168, 92), 3: (58, 156, 66), 4: (110, 178, 56),
          5: (84, 172, 78), 6: (72, 150, 84), 7: (66, 160, 110), 8: (96, 170, 48)}
GROUND_G = {1: (132, 200, 74), 2: (118, 196, 92), 3: (108, 190, 70), 4: (140, 202, 64),
            5: (124, 198, 84), 8: (138, 200, 60)}
FLOWERS = [(255, 255, 255), (255, 210, 60), (246, 120, 160), (160, 120, 220), (250, 150, 60)]


def flower_cols(level):
    return [L.get(level, (246, 120, 160)), (255, 255, 255), (255, 214, 70)]


# ---------------------------------------------------------------- sky

# Where the sun stands (1x units of the 768 x 1366 sky). The start screen's sun sits lower
# and to the right of the title, so that a 3:4 screen, which shows the sky's middle
# 1024 units only, still shows all of it, clear of the menu button above.
SUN_AT = {0: (712, 300)}


def draw_sky(ctx, w, h, level, ground=1010):
    tint = SKY_TINT[level]
    vgradient(ctx, 0, 0, w, ground, [(0, style.SKY_TOP), (0.55, style.mix(style.SKY_TOP, (255, 255, 255), 0.42)),
                                     (1, tint)])
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    # a soft sun high on the right
    sx, sy = SUN_AT.get(level, (w * 0.86, 150))
    soft_spot(ctx, sx, sy, 150, 150, (255, 250, 220), 0.55, hard=0.2)
    ellipse(ctx, sx, sy, 46, 46)
    rgb(ctx, (255, 244, 190))
    ctx.fill()
    # distant hills in two layers, tinted towards the sky for depth
    rnd = random.Random(level * 17 + 3)
    far = style.mix(style.mix(GRASS, tint, 0.55), L.get(level, (255, 200, 120)), 0.08)
    near = style.mix(GRASS, tint, 0.32)
    for col, base, amp, n in ((far, ground - 120, 50, 3), (near, ground - 40, 36, 4)):
        pts = [(-40, h + 10)]
        for i in range(n * 4 + 1):
            x = -40 + (w + 80) * i / (n * 4)
            y = base - amp * (0.5 + 0.5 * math.sin(i * math.pi / 2 + rnd.random())) * (0.7 + 0.3 * rnd.random())
            pts.append((x, y))
        pts.append((w + 40, h + 10))
        ctx.new_path()
        ctx.move_to(*pts[0])
        smooth_open(ctx, pts[1:-1])
        ctx.line_to(*pts[-1])
        ctx.close_path()
        rgb(ctx, col)
        ctx.fill()
    rgb(ctx, near)
    ctx.rectangle(0, ground + 20, w, h - ground)
    ctx.fill()


# ---------------------------------------------------------------- tree top

def canopy_path(cx, cy, rx, ry, bumps, jit, phase=0.3):
    return lambda c: scallop(c, cx, cy, rx, ry, bumps, depth=0.11, phase=phase, jitter=jit)


def draw_canopy(ctx, cx, cy, rx, ry, colour, seed, glow=False, blossom=None, bumps=13, calm=False):
    rnd = random.Random(seed)
    jit = [rnd.uniform(-0.05, 0.04) for _ in range(bumps)]
    # the bumps reach past the ellipse: shrink it until the whole outline fits the box
    ctx.new_path()
    canopy_path(cx, cy, rx, ry, bumps, jit)(ctx)
    x0, y0, x1, y1 = ctx.path_extents()
    ctx.new_path()
    rx, ry = rx * rx / max(cx - x0, x1 - cx), ry * ry / max(cy - y0, y1 - cy)
    path = canopy_path(cx, cy, rx, ry, bumps, jit)
    fill = style.mix(colour, (250, 246, 150), 0.45) if glow else colour
    paint_shape(ctx, path, fill, width=OUT, shade=0.3, light=0.0, shade_off=(0.06, 0.08),
                extent=(cx, cy, rx, ry))
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    # leafy clumps: lighter bumps towards the top-left; fewer where fruit hangs if calm
    n = 7 if calm else 11
    for i in range(n):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(0.25, 0.78)
        bx, by = cx + math.cos(a) * rx * d, cy + math.sin(a) * ry * d
        br = min(rx, ry) * rnd.uniform(0.17, 0.26)
        up = (by < cy) * 0.08 + (bx < cx) * 0.05
        tone = style.lighter(fill, 0.07 + up) if not glow else style.lighter(fill, 0.12 + up)
        sub = [rnd.uniform(-0.06, 0.06) for _ in range(7)]
        paint_shape(ctx, lambda c: scallop(c, bx, by, br * 1.1, br * 0.9, 7, depth=0.12, jitter=sub),
                    tone, outline=False, shade=0.0, light=0.0)
        stroke_line(ctx, [(bx - br * 0.7, by + br * 0.55), (bx, by + br * 0.85), (bx + br * 0.7, by + br * 0.55)],
                    style.darker(fill, 0.86), 2.2)
    soft_spot(ctx, cx - rx * 0.35, cy - ry * 0.45, rx * 0.45, ry * 0.3, style.lighter(fill, 0.5),
              0.45 if not glow else 0.8, hard=0.2)
    ctx.restore()
    ctx.new_path()
    path(ctx)
    rgb(ctx, style.darker(colour, 0.6))
    ctx.set_line_width(OUT)
    ctx.stroke()
    if blossom:
        for i in range(9):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.55, 0.9)
            small_blossom(ctx, cx + math.cos(a) * rx * d, cy + math.sin(a) * ry * d, 6.5,
                          blossom if i % 3 else (255, 255, 255))
    if glow:
        for i in range(12):
            a = rnd.uniform(0, 2 * math.pi)
            d = rnd.uniform(0.2, 0.95)
            sparkle(ctx, cx + math.cos(a) * rx * d, cy + math.sin(a) * ry * d, rnd.uniform(6, 13),
                    (255, 255, 240), 0.95)


def small_blossom(ctx, x, y, r, colour):
    for i in range(5):
        a = i * 2 * math.pi / 5 - math.pi / 2
        ellipse(ctx, x + math.cos(a) * r * 0.55, y + math.sin(a) * r * 0.55, r * 0.5, r * 0.5)
    rgb(ctx, colour)
    ctx.fill_preserve()
    rgb(ctx, style.darker(colour, 0.7))
    ctx.set_line_width(1.1)
    ctx.stroke()
    ellipse(ctx, x, y, r * 0.3, r * 0.3)
    rgb(ctx, (255, 200, 40) if colour != (255, 200, 40) else (250, 130, 40))
    ctx.fill()


def draw_treetop(ctx, w, h, level, glow):
    m = OUT + 2
    blossom = L[level] if level not in (3, 8) else style.mix(L[level], (255, 255, 255), 0.35)
    if level in (4,):
        blossom = (255, 255, 255)
    k = 1.0
    if glow:
        # a golden halo round a slightly smaller, sunlit canopy
        halo(ctx, w / 2.0, h / 2.0, w / 2.0, h / 2.0, (255, 228, 110))
        k = 0.88
    # each level's tree has its own outline: more, smaller puffs or fewer, rounder ones
    bumps = {1: 13, 2: 11, 3: 15, 4: 12, 5: 14, 6: 16, 7: 12, 8: 13}[level]
    draw_canopy(ctx, w / 2.0, h / 2.0, (w / 2.0 - m) * k, (h / 2.0 - m) * k, CANOPY[level],
                seed=level * 31, glow=glow, blossom=blossom, bumps=bumps)


def halo(ctx, cx, cy, rx, ry, colour):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    pat = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    r, g, b = [v / 255.0 for v in colour]
    pat.add_color_stop_rgba(0, r, g, b, 0.9)
    pat.add_color_stop_rgba(0.8, r, g, b, 0.75)
    pat.add_color_stop_rgba(1, r, g, b, 0)
    ctx.set_source(pat)
    ctx.new_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- trunks

def trunk_shape(ctx, w, h, top_y, bark, branches=True, seed=0, tw=None):
    """A trunk rising from a root flare at the bottom, forking into branches at top_y."""
    cx = w / 2.0
    tw = tw or min(w * 0.34, 44.0 + w * 0.08)     # trunk width
    bot = h - OUT
    rw = min(w / 2.0 - OUT - 1, tw * 1.25)  # root flare half width
    fork = top_y + (bot - top_y) * 0.25
    path_pts = [(cx - rw, bot), (cx - tw * 0.62, bot - tw * 0.35), (cx - tw * 0.5, bot - (bot - fork) * 0.5),
                (cx - tw * 0.52, fork), (cx - tw * 0.35, top_y + 4), (cx + tw * 0.35, top_y + 4),
                (cx + tw * 0.52, fork), (cx + tw * 0.5, bot - (bot - fork) * 0.5),
                (cx + tw * 0.62, bot - tw * 0.35), (cx + rw, bot)]

    def path(c):
        c.new_sub_path()
        c.move_to(*path_pts[0])
        smooth_open(c, path_pts, 0.8)
        c.curve_to(cx + rw * 0.5, bot + 2, cx - rw * 0.5, bot + 2, cx - rw, bot)
        c.close_path()
    if branches:
        bwid = max(12.0, tw * 0.42)
        spread = w / 2.0 - bwid / 2 - OUT - 2
        for s in (-1, 1):
            outlined_stroke(ctx, [(cx + s * tw * 0.1, fork + 6), (cx + s * spread * 0.55, top_y + (fork - top_y) * 0.35),
                                  (cx + s * spread, top_y + bwid * 0.5 + OUT)], bark, bwid)
    paint_shape(ctx, path, bark, shade=0.3, light=0.35, light_at=(-0.45, -0.2), light_size=(0.18, 0.5),
                shade_off=(0.12, 0.0))
    if branches:
        bwid = max(12.0, tw * 0.42)
        spread = w / 2.0 - bwid / 2 - OUT - 2
        for s in (-1, 1):
            stroke_line(ctx, [(cx + s * tw * 0.1, fork + 10), (cx + s * spread * 0.55, top_y + (fork - top_y) * 0.35),
                              (cx + s * spread, top_y + bwid * 0.5 + OUT)], bark, bwid)
    # bark lines and a knot hole
    rnd = random.Random(seed)
    dk = style.darker(bark, 0.72)
    for i in range(4):
        x = cx + rnd.uniform(-0.3, 0.3) * tw
        y = fork + (bot - fork) * rnd.uniform(0.15, 0.75)
        stroke_line(ctx, [(x, y), (x + rnd.uniform(-3, 3), y + rnd.uniform(14, 30))], dk, 2.2)
    ellipse(ctx, cx + tw * 0.12, fork + (bot - fork) * 0.4, tw * 0.12, tw * 0.16)
    rgb(ctx, style.darker(bark, 0.5))
    ctx.fill()


def draw_trunk(ctx, w, h, level):
    bark = style.mix(BARK, L[level], 0.08)
    # a trunk in front of the leaves shows its branches; one behind ends in the canopy
    from catalog import TRUNK_IN_FRONT
    if level == 1:
        top_y = 10
    else:
        top_y = OUT + 2
    trunk_shape(ctx, w, h, top_y, bark, branches=TRUNK_IN_FRONT[level] or w > 150, seed=level)


# ---------------------------------------------------------------- ground

def grass_blades(ctx, x0, x1, y, height, colour, rnd, density=0.55, lean=0.0):
    x = x0
    while x < x1:
        bh = height * rnd.uniform(0.55, 1.0)
        bw = rnd.uniform(5, 9)
        tipx = x + rnd.uniform(-4, 4) + lean * bh * 0.3
        ctx.new_path()
        ctx.move_to(x - bw / 2, y)
        ctx.curve_to(x - bw / 3, y - bh * 0.5, tipx - 1, y - bh * 0.8, tipx, y - bh)
        ctx.curve_to(tipx + 1, y - bh * 0.8, x + bw / 3, y - bh * 0.5, x + bw / 2, y)
        ctx.close_path()
        rgb(ctx, colour)
        ctx.fill()
        x += bw * density + rnd.uniform(0, 4)


def tuft(ctx, x, y, size, colour):
    for dx, hh, lean in ((-size * 0.5, 0.7, -0.6), (0, 1.0, 0.1), (size * 0.45, 0.8, 0.6)):
        bh = size * hh
        ctx.new_path()
        ctx.move_to(x + dx - 3, y)
        ctx.curve_to(x + dx - 2, y - bh * 0.6, x + dx + lean * bh * 0.4, y - bh * 0.9, x + dx + lean * bh * 0.5, y - bh)
        ctx.curve_to(x + dx + 2, y - bh * 0.5, x + dx + 3, y - bh * 0.3, x + dx + 3, y)
        ctx.close_path()
        rgb(ctx, colour)
        ctx.fill()


def outlined_tuft(ctx, x, y, size, colour, outline):
    tuft(ctx, x, y, size, outline)
    # the fill, a little smaller, on top of its dark copy
    for dx, hh, lean in ((-size * 0.5, 0.7, -0.6), (0, 1.0, 0.1), (size * 0.45, 0.8, 0.6)):
        bh = size * hh - 2.2
        ctx.new_path()
        ctx.move_to(x + dx - 1.6, y + 1)
        ctx.curve_to(x + dx - 1, y - bh * 0.6, x + dx + lean * bh * 0.4, y - bh * 0.9,
                     x + dx + lean * bh * 0.5, y - bh)
        ctx.curve_to(x + dx + 1, y - bh * 0.5, x + dx + 1.6, y - bh * 0.3, x + dx + 1.6, y + 1)
        ctx.close_path()
        rgb(ctx, colour)
        ctx.fill()
    ellipse(ctx, x, y + 2, size * 0.75, 3.2)
    rgb(ctx, colour)
    ctx.fill()


def meadow(ctx, w, h, top, colour, seed, flowers=None, wave=10, tufts=10, blades=True, edge_pad=0):
    """A band of meadow: wavy top edge with grass blades, shaded body, tufts and flowers."""
    rnd = random.Random(seed)
    pts = []
    n = 7
    for i in range(n + 1):
        x = -20 + (w + 40) * i / n
        pts.append((x, top + wave * (0.5 + 0.5 * math.sin(i * 1.7 + seed)) + edge_pad))

    def path(c):
        c.new_sub_path()
        c.move_to(-20, h + 20)
        c.line_to(*pts[0])
        smooth_open(c, pts)
        c.line_to(w + 20, h + 20)
        c.close_path()
    ctx.new_path()
    path(ctx)
    vgradient(ctx, 0, top, w, h, [(0, style.lighter(colour, 0.12)), (1, style.darker(colour, 0.88))])
    ctx.fill()
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    # soft mown stripes
    for i in range(3):
        y = top + (h - top) * (0.3 + 0.25 * i)
        ctx.save()
        ctx.push_group()
        stroke_line(ctx, [(-20, y), (w * 0.3, y + 8), (w * 0.7, y - 6), (w + 20, y + 4)],
                    style.lighter(colour, 0.1), 22)
        ctx.pop_group_to_source()
        ctx.paint_with_alpha(0.45)
        ctx.restore()
    for i in range(tufts):
        x = rnd.uniform(20, w - 20)
        y = rnd.uniform(top + 28, h - 8) if h - top > 50 else top + (h - top) * 0.7
        tuft(ctx, x, y, rnd.uniform(10, 16), style.darker(colour, 0.8))
    if flowers:
        for i in range(max(3, int(w / 70))):
            x = rnd.uniform(20, w - 20)
            y = rnd.uniform(top + 24, h - 12) if h - top > 60 else top + (h - top) * 0.6
            small_blossom(ctx, x, y, rnd.uniform(4.5, 6.5), rnd.choice(flowers))
    ctx.restore()
    ctx.new_path()
    ctx.move_to(*pts[0])
    smooth_open(ctx, pts)
    rgb(ctx, style.darker(colour, 0.7))
    ctx.set_line_width(OUT)
    ctx.stroke()
    if blades:
        # grass along the edge, drawn over the outline so the edge reads as grass
        x = rnd.uniform(0, 10)
        top_col = style.lighter(colour, 0.12)
        while x < w + 10:
            t = min(max((x + 20) / (w + 40) * n, 0), n - 0.001)
            i = int(t)
            f = t - i
            y = pts[i][1] * (1 - f) + pts[i + 1][1] * f
            outlined_tuft(ctx, x, y + 5, rnd.uniform(11, 17), top_col, style.darker(colour, 0.7))
            x += rnd.uniform(14, 26)


def draw_base(ctx, w, h, level):
    col = GROUND_G[level]
    meadow(ctx, w, h, 14, col, seed=level * 5, flowers=flower_cols(level), wave=12,
           tufts=int(w * h / 14000) + 4)


def draw_front_grass(ctx, w, h, level):
    col = style.darker(GROUND_G[level], 0.9)
    rnd = random.Random(level * 11)
    if w < 700:
        # a clump of grass in front of the tree's foot: blades over a low mound,
        # no outline along the bottom so it sits on the ground
        body_top = h * 0.5
        pts = [(-2, h + 2), (w * 0.1, body_top + 8), (w * 0.3, body_top - 2), (w * 0.5, body_top + 3),
               (w * 0.7, body_top - 3), (w * 0.9, body_top + 8), (w + 2, h + 2)]
        light = style.lighter(col, 0.18)
        for i in range(30):
            x = w * 0.05 + (w * 0.9) * i / 29.0
            edge = 1.0 - abs(i / 29.0 - 0.5) * 1.2
            tuft(ctx, x, body_top + 12, (h - 4) * edge * rnd.uniform(0.85, 1.0),
                 style.darker(col, 0.9) if i % 2 else col)
        ctx.new_path()
        ctx.move_to(*pts[0])
        smooth_open(ctx, pts[1:-1])
        ctx.line_to(*pts[-1])
        ctx.close_path()
        vgradient(ctx, 0, body_top, w, h, [(0, light), (1, col)])
        ctx.fill()
        ctx.new_path()
        smooth_open(ctx, pts[1:-1])
        rgb(ctx, style.darker(col, 0.7))
        ctx.set_line_width(OUT * 0.8)
        ctx.stroke()
        for i in range(9):
            tuft(ctx, w * (0.1 + 0.1 * i), h - 3, rnd.uniform(10, 16), style.lighter(col, 0.3))
        for i in range(4):
            small_blossom(ctx, w * (0.17 + 0.22 * i) + rnd.uniform(-10, 10), h * 0.72, 5.5,
                          flower_cols(level)[i % 3])
    else:
        meadow(ctx, w, h, 30, col, seed=level * 13, flowers=flower_cols(level), wave=22,
               tufts=18, edge_pad=6)


def flower_head(ctx, x, y, r, petal, kind=0):
    centre = (255, 200, 40) if petal != (255, 214, 70) else (240, 120, 40)
    n = 6 if kind == 0 else 5
    for i in range(n):
        a = i * 2 * math.pi / n - math.pi / 2
        paint_shape(ctx, lambda c, a=a: ellipse(c, x + math.cos(a) * r * 0.58, y + math.sin(a) * r * 0.58,
                                                r * 0.48, r * 0.48), petal, width=1.8, shade=0.15, light=0.0)
    paint_shape(ctx, lambda c: ellipse(c, x, y, r * 0.38, r * 0.38), centre, width=1.6, shade=0.2, light=0.6)


def tulip(ctx, x, y, r, petal):
    pts = [(x - r * 0.8, y - r * 0.7), (x - r * 0.4, y - r * 0.25), (x, y - r * 0.85), (x + r * 0.4, y - r * 0.25),
           (x + r * 0.8, y - r * 0.7), (x + r * 0.75, y + r * 0.3), (x, y + r * 0.9), (x - r * 0.75, y + r * 0.3)]
    paint_shape(ctx, lambda c: smooth_closed(c, pts, 0.7), petal, width=2.0, shade=0.25, light=0.6)


def draw_flower(ctx, w, h, level, name):
    """A swaying flower: the foot at 90 % of the height is where it turns."""
    cols = flower_cols(level)
    petal = cols[0] if name == "flower1.png" else (cols[2] if level in (1, 8) else (255, 255, 255))
    stem = (86, 160, 56)
    foot = (w / 2.0, h - 3)
    if w < 40:
        # a slim tulip
        r = w / 2.0 - OUT
        outlined_stroke(ctx, [foot, (w / 2.0 + 1, h * 0.55), (w / 2.0, r * 1.9)], stem, 3.2)
        from fruits import leaf
        leaf(ctx, w / 2.0, h * 0.78, h * 0.26, -1.1)
        tulip(ctx, w / 2.0, r * 1.25, r, petal if level != 3 else (246, 110, 60))
        return
    r = min(w / 2.0 - OUT - 1, h * 0.27)
    hx, hy = w / 2.0, r + OUT + 1
    outlined_stroke(ctx, [foot, (w / 2.0 - 2, h * 0.6), (hx, hy + r * 0.5)], stem, 3.6)
    from fruits import leaf
    leaf(ctx, w / 2.0 - 1, h * 0.8, min(w * 0.4, h * 0.3), -2.5)
    leaf(ctx, w / 2.0 + 1, h * 0.7, min(w * 0.36, h * 0.28), -0.6)
    flower_head(ctx, hx, hy, r, petal, 0 if name == "flower1.png" else 1)


def draw_flower_row(ctx, w, h, level):
    rnd = random.Random(level * 7)
    cols = flower_cols(level)
    leafc = (92, 170, 60)
    for i in range(16):
        x = 12 + (w - 24) * i / 15.0 + rnd.uniform(-6, 6)
        tuft(ctx, x, h - 2, rnd.uniform(18, 30), style.mix(leafc, GRASS_D, rnd.random() * 0.5))
    for i in range(11):
        x = 22 + (w - 44) * i / 10.0 + rnd.uniform(-8, 8)
        r = rnd.uniform(9, 13)
        y = rnd.uniform(r + OUT + 2, h - r - 14)
        stroke_line(ctx, [(x, h - 2), (x + rnd.uniform(-3, 3), y + r)], (80, 150, 50), 3)
        flower_head(ctx, x, y, r, cols[i % 3], i % 2)


def draw_particle_flower(ctx, w, h, n):
    col = {1: (246, 120, 160), 2: (255, 214, 70), 3: (160, 120, 220)}[n]
    r = min(w, h) / 2.0 - OUT * 0.6 - 0.5
    flower_head(ctx, w / 2.0, h / 2.0, r / 1.06, col, 0 if n != 2 else 1)


# ---------------------------------------------------------------- clouds

def cloud_path(w, h, seed, flat=0.0):
    """A cloud with a flat-ish bottom and round puffs on top, filling w x h."""
    m = OUT + 1.5
    x0, x1, y0, y1 = m, w - m, m, h - m
    cw, ch = x1 - x0, y1 - y0

    def path(c):
        c.new_sub_path()
        r_end = ch * 0.36
        bot = y1
        c.move_to(x0 + r_end, bot)
        # the bottom edge
        c.curve_to(x0 + cw * 0.4, bot + 0.5, x1 - cw * 0.4, bot + 0.5, x1 - r_end, bot)
        # right puff
        c.curve_to(x1 + 1, bot, x1 + 1, bot - ch * 0.62, x1 - cw * 0.15, bot - ch * 0.6)
        # big middle puff, then a smaller left one
        c.curve_to(x1 - cw * 0.14, y0 - ch * 0.02, x0 + cw * 0.52, y0 - ch * 0.06, x0 + cw * 0.5, y0 + ch * 0.2)
        c.curve_to(x0 + cw * 0.42, y0 + ch * 0.02, x0 + cw * 0.2, y0 + ch * 0.1, x0 + cw * 0.22, y0 + ch * 0.42)
        c.curve_to(x0 - 1, y0 + ch * 0.38, x0 - 1, bot, x0 + r_end, bot)
        c.close_path()
    return path


def draw_cloud(ctx, w, h):
    """The drifting cloud: white (the game tints it), soft blue-grey shade, no hard outline."""
    path = cloud_path(w, h, 1)
    paint_shape(ctx, path, (255, 255, 255), outline_tone=(214, 228, 240), width=OUT * 0.8,
                shade=0.2, shade_tone=(222, 234, 246), shade_off=(0.0, 0.12), light=0)


def draw_question_cloud(ctx, w, h, level):
    """A calm light cloud the game writes a question into: plain white middle, soft rim."""
    m = OUT + 1.5
    x0, y0, x1, y1 = m, m, w - m, h - m
    cw, ch = x1 - x0, y1 - y0
    # puffs around a rounded body so the middle stays plain
    nx = max(3, int(round(cw / (ch * 0.55))))

    def path(c):
        rounded_rect(c, x0 + ch * 0.14, y0 + ch * 0.16, cw - ch * 0.28, ch * 0.7, ch * 0.35)
        for i in range(nx):
            t = (i + 0.5) / nx
            px = x0 + ch * 0.2 + (cw - ch * 0.4) * t
            r = ch * (0.24 + 0.06 * math.sin(i * 2.1 + 1))
            ellipse(c, px, y0 + r, r * 1.15, r)
            r2 = ch * (0.2 + 0.04 * math.cos(i * 1.7))
            ellipse(c, px + cw / nx * 0.3, y1 - r2, r2 * 1.2, r2)
        for sx in (0, 1):
            r = ch * 0.3
            ellipse(c, x0 + r if sx == 0 else x1 - r, (y0 + y1) / 2 + ch * 0.04, r, r)
    rim = style.mix((136, 176, 214), L[level], 0.1)
    # outline first (all parts), then the white fill on top, so inner edges vanish
    ctx.new_path()
    path(ctx)
    rgb(ctx, rim)
    ctx.set_line_width(OUT * 2)
    ctx.stroke_preserve()
    rgb(ctx, (255, 255, 255))
    ctx.fill()
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    # a gentle shade along the bottom only, far from the words
    vgradient(ctx, 0, y0 + ch * 0.72, w, y1, [(0, (255, 255, 255, 0)), (1, style.mix((255, 255, 255), rim, 0.35) + (255,))])
    ctx.rectangle(0, y0 + ch * 0.72, w, ch)
    ctx.fill()
    ctx.restore()


def draw_mask(ctx, w, h):
    """Reveal mask of the needs-work title: opaque white shows the title, nothing else."""
    rgb(ctx, (255, 255, 255))
    ctx.rectangle(0, 0, w, h)
    ctx.fill()


# ---------------------------------------------------------------- balloons

GORES = [(235, 70, 70), (255, 200, 50), (70, 160, 235), (110, 200, 90), (246, 146, 30), (170, 110, 220)]


def hot_air_balloon(ctx, cx, top, ew, eh, basket_top, basket_w, basket_h, gores=GORES):
    """Envelope with coloured gores, ropes and a wicker basket."""
    et = top
    mouth_y = top + eh
    mouth_w = ew * 0.3

    def env(c):
        c.new_sub_path()
        c.move_to(cx, et)
        c.curve_to(cx + ew * 0.56, et, cx + ew * 0.54, et + eh * 0.62, cx + mouth_w / 2, mouth_y)
        c.line_to(cx - mouth_w / 2, mouth_y)
        c.curve_to(cx - ew * 0.54, et + eh * 0.62, cx - ew * 0.56, et, cx, et)
        c.close_path()
    # ropes
    for s in (-1, 1):
        stroke_line(ctx, [(cx + s * mouth_w * 0.45, mouth_y - 2), (cx + s * basket_w * 0.45, basket_top + 4)],
                    (120, 84, 50), 2.4, smooth=False)
    ctx.save()
    ctx.new_path()
    env(ctx)
    ctx.clip()
    n = len(gores)
    for i in range(n * 2):
        # vertical gores bulging with the envelope
        x_a = -1 + 2.0 * i / (n * 2)
        x_b = -1 + 2.0 * (i + 1) / (n * 2)
        ctx.new_path()
        ctx.move_to(cx, et - 5)
        ctx.curve_to(cx + x_a * ew * 0.75, et + eh * 0.15, cx + x_a * ew * 0.62, et + eh * 0.7, cx + x_a * mouth_w / 2, mouth_y + 5)
        ctx.line_to(cx + x_b * mouth_w / 2, mouth_y + 5)
        ctx.curve_to(cx + x_b * ew * 0.62, et + eh * 0.7, cx + x_b * ew * 0.75, et + eh * 0.15, cx, et - 5)
        ctx.close_path()
        rgb(ctx, gores[i % n])
        ctx.fill()
    # shade on the right, highlight on the left
    ctx.new_path()
    ctx.rectangle(cx - ew, et - 10, ew * 2, eh + 20)
    ctx.save()
    ctx.translate(-ew * 0.16, 0)
    env(ctx)
    ctx.restore()
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    rgb(ctx, (40, 30, 60), 0.2)
    ctx.fill()
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    soft_spot(ctx, cx - ew * 0.22, et + eh * 0.25, ew * 0.16, eh * 0.18, (255, 255, 255), 0.55)
    ctx.restore()
    ctx.new_path()
    env(ctx)
    rgb(ctx, (120, 60, 60))
    ctx.set_line_width(OUT)
    ctx.stroke()
    # the band at the mouth
    rounded_rect(ctx, cx - mouth_w * 0.55, mouth_y - 6, mouth_w * 1.1, 10, 4)
    rgb(ctx, (200, 140, 70))
    ctx.fill_preserve()
    rgb(ctx, (120, 80, 40))
    ctx.set_line_width(2)
    ctx.stroke()
    basket(ctx, cx, basket_top, basket_w, basket_h)


def basket(ctx, cx, top, bw, bh):
    wick = (196, 138, 72)

    def path(c):
        c.new_sub_path()
        c.move_to(cx - bw / 2, top)
        c.line_to(cx + bw / 2, top)
        c.curve_to(cx + bw / 2, top + bh * 0.6, cx + bw * 0.42, top + bh, cx + bw * 0.36, top + bh)
        c.line_to(cx - bw * 0.36, top + bh)
        c.curve_to(cx - bw * 0.42, top + bh, cx - bw / 2, top + bh * 0.6, cx - bw / 2, top)
        c.close_path()
    paint_shape(ctx, path, wick, shade=0.25, light=0.3)
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    dk = style.darker(wick, 0.75)
    for i in range(1, 4):
        y = top + bh * i / 4.0
        stroke_line(ctx, [(cx - bw / 2, y), (cx + bw / 2, y)], dk, 2, smooth=False)
    for i in range(1, 8):
        x = cx - bw / 2 + bw * i / 8.0
        stroke_line(ctx, [(x, top), (x + (x - cx) * -0.08, top + bh)], dk, 1.6, smooth=False)
    ctx.restore()
    rounded_rect(ctx, cx - bw / 2 - 4, top - 5, bw + 8, 12, 6)
    paint_shape(ctx, lambda c: rounded_rect(c, cx - bw / 2 - 4, top - 5, bw + 8, 12, 6), (170, 110, 56),
                shade=0.2, light=0.4)


def draw_big_balloon(ctx, w, h):
    """The story balloon: the character (top at y 401) stands in the basket, its legs hidden
    behind the basket front whose rim is level with the bottom of its body."""
    hot_air_balloon(ctx, w / 2.0, OUT + 1, w - 2 * OUT - 10, 372, 546, 150, h - 546 - OUT - 2)


def draw_top_balloon(ctx, w, h):
    hot_air_balloon(ctx, w / 2.0, OUT + 4, w * 0.78, 172, 214, 60, 42,
                    gores=[(246, 146, 30), (255, 220, 80), (205, 74, 151), (0, 174, 239)])
    # a pennant string trailing from the basket
    stroke_line(ctx, [(w / 2.0 + 30, 222), (w / 2.0 + 70, 236), (w / 2.0 + 100, 232)], (150, 110, 80), 1.6)
    for i, col in enumerate([(235, 70, 70), (255, 200, 50), (70, 160, 235)]):
        x = w / 2.0 + 42 + i * 20
        y = 229 + i * 3
        ctx.new_path()
        ctx.move_to(x - 6, y)
        ctx.line_to(x + 6, y + 1)
        ctx.line_to(x, y + 12)
        ctx.close_path()
        rgb(ctx, col)
        ctx.fill()


# ---------------------------------------------------------------- start screen

def draw_footer(ctx, w, h):
    """A thin vine with leaves and little blossoms that closes the start screen."""
    y = h / 2.0
    stroke_line(ctx, [(8, y + 1), (w * 0.25, y - 2), (w * 0.5, y + 1), (w * 0.75, y - 2), (w - 8, y + 1)],
                (78, 150, 52), 2.6)
    for i in range(12):
        x = 20 + (w - 40) * i / 11.0
        from fruits import leaf
        leaf(ctx, x, y, 9, -0.6 if i % 2 else 2.6, width=0.5)
    for i, col in enumerate([(246, 146, 30), (0, 174, 239), (205, 74, 151), (152, 187, 21), (235, 183, 1)]):
        small_blossom(ctx, w * (0.1 + 0.2 * i), y, 5.5, col)


def draw_lawn(ctx, w, h):
    meadow(ctx, w, h, 34, (118, 196, 76), seed=77, flowers=[(255, 255, 255), (246, 146, 30), (205, 74, 151),
                                                            (0, 174, 239), (255, 214, 70)],
           wave=24, tufts=16, edge_pad=4)


def fruits_on(ctx, spots):
    """Little fruit of the levels hung on a canopy: (level, x, y, height)."""
    for level, x, y, hh in spots:
        fw, fh = {1: (101, 149), 2: (85, 118), 3: (102, 139), 4: (89, 122), 5: (88, 130),
                  6: (117, 124), 7: (90, 114), 8: (108, 114)}[level]
        k = hh / float(fh)
        ctx.save()
        ctx.translate(x - fw * k / 2, y - fh * k / 2)
        ctx.scale(k, k)
        fruits.draw_fruit(ctx, fw, fh, level, False)
        ctx.restore()


def draw_start_tree(ctx, w, h):
    """The start screen's tree: a big canopy carrying the fruit of every level, buttons in front."""
    cx = w / 2.0
    trunk_w = 150
    ctx.save()
    ctx.translate(cx - trunk_w / 2.0, 330)
    trunk_shape(ctx, trunk_w, h - 330, 0, BARK, branches=True, seed=9, tw=62)
    ctx.restore()
    draw_canopy(ctx, cx, 240, w / 2.0 - 6, 234, (84, 172, 70), seed=5, bumps=15, calm=True)
    fruits_on(ctx, [(1, 70, 200, 70), (2, 150, 90, 62), (3, 470, 84, 66), (4, 548, 220, 62),
                    (5, 104, 330, 62), (6, 508, 336, 56), (7, 300, 44, 56), (8, 420, 410, 54)])


def draw_chooser_tree(ctx, w, h):
    """The level chooser's tree: a wide calm canopy for the eight level tiles, on a meadow."""
    cx = w / 2.0
    meadow(ctx, w, h, 880, (124, 198, 78), seed=21, flowers=[(255, 255, 255), (246, 146, 30), (205, 74, 151)],
           wave=20, tufts=10)
    ctx.save()
    ctx.translate(cx - 110, 520)
    trunk_shape(ctx, 220, 430, 0, BARK, branches=True, seed=3, tw=92)
    ctx.restore()
    draw_canopy(ctx, cx, 322, w / 2.0 - 6, 316, (88, 174, 72), seed=8, bumps=17, calm=True)
    # grass in front of the roots
    rnd = random.Random(2)
    for i in range(18):
        tuft(ctx, cx - 160 + i * 19 + rnd.uniform(-4, 4), 952 + rnd.uniform(-3, 6), rnd.uniform(14, 22),
             (96, 170, 62))


# ---------------------------------------------------------------- improved-score story

def draw_story_background(ctx, w, h):
    """A tall sky for the balloon ride: deep blue on top down to a meadow at the bottom."""
    vgradient(ctx, 0, 0, w, h - 200, [(0, (52, 128, 214)), (0.45, (98, 178, 236)),
                                      (0.85, (176, 222, 248)), (1, (255, 240, 214))])
    ctx.rectangle(0, 0, w, h)
    ctx.fill()
    rnd = random.Random(12)
    # a few faint stars and sparkles high up, where the balloon flies
    for i in range(26):
        sparkle(ctx, rnd.uniform(10, w - 10), rnd.uniform(20, 560), rnd.uniform(3, 7), (255, 255, 255),
                rnd.uniform(0.35, 0.7))
    soft_spot(ctx, 150, 980, 140, 140, (255, 250, 220), 0.45, hard=0.2)
    ellipse(ctx, 150, 980, 44, 44)
    rgb(ctx, (255, 244, 190))
    ctx.fill()
    far = (150, 206, 130)
    for col, base, amp in ((far, h - 230, 50), ((122, 196, 90), h - 150, 40)):
        pts = []
        for i in range(9):
            x = -40 + (w + 80) * i / 8.0
            pts.append((x, base - amp * (0.5 + 0.5 * math.sin(i * 1.9 + base))))
        ctx.new_path()
        ctx.move_to(-40, h + 10)
        ctx.line_to(*pts[0])
        smooth_open(ctx, pts)
        ctx.line_to(w + 40, h + 10)
        ctx.close_path()
        rgb(ctx, col)
        ctx.fill()
    meadow(ctx, w, h, h - 90, (112, 192, 70), seed=31, flowers=FLOWERS, wave=14, tufts=10)
