"""The slide-out menu: its panel, the six entry icons and the sound radio buttons.

The game writes the entry titles in white from x 116 and puts the icons at x 33, in rows
0-160 (share, sound), 232-538 (home, start, high score) and 647-863 (more games, players,
grown-ups' corner); the
panel stays a calm deep blue there and carries its decoration below.
"""
import math

import cairo

import common as C
from common import style

DEEP = (22, 84, 142)
DEEP_TOP = (34, 112, 178)
EDGE = (255, 196, 40)


def menu_background(ctx, w, h):
    edge_x = w - 14

    def body(c):
        c.new_path()
        c.move_to(0, 0)
        c.line_to(edge_x, 0)
        # a gently wavy right edge, like a curtain
        n = 19
        for i in range(n):
            y0, y1 = h * i / n, h * (i + 1) / n
            c.curve_to(edge_x + 9, y0 + (y1 - y0) * 0.3, edge_x + 9, y0 + (y1 - y0) * 0.7,
                       edge_x, y1)
        c.line_to(0, h)
        c.close_path()

    ctx.new_path()
    body(ctx)
    pat = cairo.LinearGradient(0, 0, 0, h)
    pat.add_color_stop_rgb(0, *[v / 255 for v in DEEP_TOP])
    pat.add_color_stop_rgb(0.55, *[v / 255 for v in DEEP])
    pat.add_color_stop_rgb(1, *[v / 255 for v in style.darker(DEEP, 0.8)])
    ctx.set_source(pat)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    # the top rows (share, sound) stand on a slightly lighter band
    ctx.new_path()
    ctx.rectangle(0, 0, w, 172)
    C.rgb(ctx, (255, 255, 255), 0.07)
    ctx.fill()
    # faint stars in the lower sky, well away from the entries
    for (x, y, r) in ((80, 900, 5), (210, 940, 3.5), (420, 890, 4), (330, 990, 3),
                      (500, 930, 3.5), (140, 1010, 3), (460, 1040, 4.5), (60, 1090, 3.5)):
        C.paint(ctx, lambda c, x=x, y=y, r=r: C.star_path(c, x, y, r * 2, r, round_r=r * 0.3),
                (255, 236, 150), outline=False, shade=False, light=False)
    # rolling hills with the three fruit trees at the very bottom
    hills = [(-40, 1230, 360, 150, (96, 176, 64)), (260, 1250, 380, 170, (84, 160, 56)),
             (100, 1300, 520, 160, (110, 190, 70))]
    for x, y, rx, ry, col in hills:
        C.paint(ctx, lambda c, x=x, y=y, rx=rx, ry=ry: C.ellipse(c, x + rx / 2, y + ry, rx, ry),
                col, outline=style.darker(col, 0.7), light_alpha=0.25)
    for x, y, s, fruit in ((130, 1150, 1.0, (230, 40, 50)), (400, 1170, 0.85, (246, 146, 30)),
                           (275, 1215, 0.7, (152, 187, 21))):
        little_tree(ctx, x, y, s, fruit)
    ctx.restore()
    # golden piping along the wavy edge
    ctx.new_path()
    ctx.move_to(edge_x, 0)
    n = 19
    for i in range(n):
        y0, y1 = h * i / n, h * (i + 1) / n
        ctx.curve_to(edge_x + 9, y0 + (y1 - y0) * 0.3, edge_x + 9, y0 + (y1 - y0) * 0.7,
                     edge_x, y1)
    ctx.set_line_width(5)
    C.rgb(ctx, EDGE)
    ctx.stroke()
    # thin separators between the groups of entries
    for y in (196, 592):
        ctx.new_path()
        ctx.move_to(33, y)
        ctx.line_to(w - 60, y)
        ctx.set_line_width(2)
        C.rgb(ctx, (255, 255, 255), 0.22)
        ctx.stroke()


def little_tree(ctx, x, y, s, fruit):
    trunk = (150, 96, 52)
    C.paint(ctx, lambda c: C.rounded_rect(c, x - 9 * s, y - 10 * s, 18 * s, 90 * s, 7 * s),
            trunk, light=False)
    leaves = (84, 170, 60)
    for dx, dy, r in ((-34, -30, 42), (34, -34, 44), (0, -66, 50), (0, -20, 46)):
        C.paint(ctx, lambda c, dx=dx, dy=dy, r=r: C.ellipse(c, x + dx * s, y + dy * s, r * s, r * s * 0.9),
                leaves, light_alpha=0.35)
    for dx, dy in ((-36, -28), (20, -64), (36, -14), (-8, -2)):
        C.paint(ctx, lambda c, dx=dx, dy=dy: C.ellipse(c, x + dx * s, y + dy * s, 9 * s, 9 * s),
                fruit, light_alpha=0.7)


# ---------------------------------------------------------------- icons

WHITE = (255, 255, 255)


def icon_share(ctx, w, h):
    """An envelope with a little heart: share the game by e-mail."""
    col = (255, 255, 255)
    rim = (40, 110, 170)
    C.paint(ctx, lambda c: C.rounded_rect(c, 3, 9, w - 6, h - 14, 7), col, outline=rim,
            light=False)
    ctx.new_path()
    ctx.move_to(6, 12)
    ctx.line_to(w / 2, h * 0.6)
    ctx.line_to(w - 6, 12)
    ctx.set_line_width(C.OUT)
    C.rgb(ctx, rim)
    ctx.stroke()
    heart(ctx, w * 0.76, h * 0.2, 10, (236, 64, 110))


def heart(ctx, cx, cy, r, col):
    def path(c):
        c.new_sub_path()
        c.move_to(cx, cy + r * 1.1)
        c.curve_to(cx - r * 1.6, cy, cx - r * 1.0, cy - r * 1.2, cx, cy - r * 0.35)
        c.curve_to(cx + r * 1.0, cy - r * 1.2, cx + r * 1.6, cy, cx, cy + r * 1.1)
        c.close_path()
    C.paint(ctx, path, col, outline=style.darker(col, 0.55), shade=False, width=2.2)


def icon_sound(ctx, w, h):
    """A speaker with sound waves."""
    col = (255, 176, 32)
    rim = style.darker(col, 0.55)
    pts = [(5, h * 0.36), (15, h * 0.36), (28, h * 0.14), (28, h * 0.86), (15, h * 0.64),
           (5, h * 0.64)]
    C.paint(ctx, lambda c: C.rounded_polygon(c, pts, 3), col, outline=rim, light_alpha=0.6)
    for r in (9, 18):
        for width, c, in ((7.5, rim), (4.0, WHITE)):
            ctx.new_path()
            ctx.arc(30, h / 2, r, -0.85, 0.85)
            ctx.set_line_width(width)
            C.rgb(ctx, c)
            ctx.stroke()


def icon_home(ctx, w, h):
    wall, roof = (255, 214, 90), (232, 70, 58)
    C.paint(ctx, lambda c: C.rounded_rect(c, 10, h * 0.42, w - 20, h * 0.55, 4), wall,
            light=False)
    C.paint(ctx, lambda c: C.rounded_rect(c, w / 2 - 6, h * 0.62, 12, h * 0.35, 4),
            (150, 96, 52), light=False, shade=False)
    pts = [(3, h * 0.5), (w / 2, 3), (w - 3, h * 0.5)]
    C.paint(ctx, lambda c: C.rounded_polygon(c, pts, 4), roof, light_alpha=0.5)


def icon_start(ctx, w, h):
    col = (96, 186, 56)
    C.paint(ctx, lambda c: C.ellipse(c, w / 2, h / 2, w / 2 - 2.5, h / 2 - 2.5), col,
            light_alpha=0.5)
    pts = [(w * 0.38, h * 0.27), (w * 0.74, h * 0.5), (w * 0.38, h * 0.73)]
    C.paint(ctx, lambda c: C.rounded_polygon(c, pts, 3), WHITE, outline=style.darker(col, 0.6),
            light=False, shade=False, width=2)


def icon_score(ctx, w, h):
    """A gold trophy."""
    gold = (255, 196, 30)
    rim = style.darker(gold, 0.55)
    for side in (-1, 1):
        ctx.new_path()
        ctx.arc(w / 2 + side * 13, h * 0.3, 7, 0, 2 * math.pi)
        ctx.set_line_width(7)
        C.rgb(ctx, rim)
        ctx.stroke()
        ctx.new_path()
        ctx.arc(w / 2 + side * 13, h * 0.3, 7, 0, 2 * math.pi)
        ctx.set_line_width(3.5)
        C.rgb(ctx, gold)
        ctx.stroke()
    C.paint(ctx, lambda c: C.rounded_rect(c, w / 2 - 12, h - 12, 24, 9, 3), (180, 110, 50),
            light=False)
    C.paint(ctx, lambda c: C.rounded_rect(c, w / 2 - 4, h * 0.55, 8, h * 0.25, 2), gold,
            light=False)

    def cup(c):
        c.new_sub_path()
        c.move_to(w / 2 - 16, 4)
        c.line_to(w / 2 + 16, 4)
        c.curve_to(w / 2 + 16, h * 0.45, w / 2 + 10, h * 0.62, w / 2, h * 0.62)
        c.curve_to(w / 2 - 10, h * 0.62, w / 2 - 16, h * 0.45, w / 2 - 16, 4)
        c.close_path()
    C.paint(ctx, cup, gold, outline=rim, light_alpha=0.8)
    C.paint(ctx, lambda c: C.star_path(c, w / 2, h * 0.28, 7, 3.4, round_r=1), WHITE,
            outline=False, shade=False, light=False)


def icon_more(ctx, w, h):
    """Four bright tiles: more games."""
    cols = [(246, 146, 30), (0, 174, 239), (214, 84, 160), (96, 186, 56)]
    s = (w - 10) / 2
    for i, col in enumerate(cols):
        x = 3 + (i % 2) * (s + 4)
        y = 3 + (i // 2) * (s + 4)
        C.paint(ctx, lambda c, x=x, y=y: C.rounded_rect(c, x, y, s, s, 6), col, light_alpha=0.6)


def icon_players(ctx, w, h):
    """Four little fruit faces side by side: who is playing."""
    fruits = [(230, 40, 50), (246, 146, 30), (152, 187, 21), (255, 200, 40)]
    r = w * 0.2
    spots = [(r + 2, h * 0.34), (w - r - 2, h * 0.34), (r + 2, h - r - 3), (w - r - 2, h - r - 3)]
    for (cx, cy), col in zip(spots, fruits):
        C.paint(ctx, lambda c, cx=cx, cy=cy: C.ellipse(c, cx, cy, r, r), col, light_alpha=0.6)
        for dx in (-0.35, 0.35):
            C.ellipse(ctx, cx + dx * r, cy - 0.15 * r, 0.13 * r, 0.16 * r)
            C.rgb(ctx, (60, 30, 20))
            ctx.fill()
        ctx.new_path()
        ctx.arc(cx, cy + 0.1 * r, 0.42 * r, 0.3, math.pi - 0.3)
        ctx.set_line_width(1.6)
        C.rgb(ctx, (60, 30, 20))
        ctx.stroke()


def icon_grownups(ctx, w, h):
    """Three bars of a little chart with a gold padlock: the grown-ups' corner."""
    cols = [(0, 174, 239), (96, 186, 56), (214, 84, 160)]
    for i, (col, frac) in enumerate(zip(cols, (0.45, 0.75, 0.6))):
        bh = (h - 8) * frac
        x = 3 + i * 13
        C.paint(ctx, lambda c, x=x, bh=bh: C.rounded_rect(c, x, h - 4 - bh, 11, bh, 3), col,
                light_alpha=0.5)
    gold = (255, 196, 30)
    cx, cy, s = w - 12, h * 0.36, 11
    ctx.new_path()
    ctx.arc(cx, cy, s * 0.55, math.pi, 2 * math.pi)
    ctx.set_line_width(3.5)
    C.rgb(ctx, (196, 200, 212))
    ctx.stroke()
    C.paint(ctx, lambda c: C.rounded_rect(c, cx - s * 0.85, cy, s * 1.7, s * 1.4, 3), gold,
            light_alpha=0.7)


def radio(ctx, w, h, on):
    cx, cy, r = w / 2, h / 2, w / 2 - 2
    C.paint(ctx, lambda c: C.ellipse(c, cx, cy, r, r), WHITE, outline=(150, 170, 190),
            light=False, width=2.4)
    if on:
        col = (96, 186, 56)
        C.paint(ctx, lambda c: C.ellipse(c, cx, cy, r * 0.58, r * 0.58), col,
                outline=style.darker(col, 0.6), width=1.6, light_alpha=0.7)


def catalog():
    d = "images/slideoutMenu/"
    return [
        dict(path=d + "background.png", w=573, h=1366, draw=menu_background, optimise=True),
        dict(path=d + "iconShare.png", w=55, h=54, draw=icon_share),
        dict(path=d + "iconSoundIsOn.png", w=55, h=54, draw=icon_sound),
        dict(path=d + "iconHome.png", w=51, h=44, draw=icon_home),
        dict(path=d + "iconStart.png", w=48, h=48, draw=icon_start),
        dict(path=d + "iconScore.png", w=51, h=47, draw=icon_score),
        dict(path=d + "iconMore.png", w=52, h=52, draw=icon_more),
        dict(path=d + "iconPlayers.png", w=52, h=52, draw=icon_players),
        dict(path=d + "iconGrownups.png", w=52, h=52, draw=icon_grownups),
        dict(path=d + "radiobuttonIsOn.png", w=29, h=29, draw=radio, kw=dict(on=True)),
        dict(path=d + "radiobuttonIsOff.png", w=29, h=29, draw=radio, kw=dict(on=False)),
    ]
