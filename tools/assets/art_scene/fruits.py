"""The eight level fruits: the picture on the tree and the same fruit come alive.

A fruit body is a shape around (0, 0) with radius 1 (y grows downwards), scaled by R.
The fruit picture and the character share the body, its colours and its top (stem,
leaf or crown), so the child sees the same fruit on the tree and on the ground.
"""
import math

import style
from common import (OUT, ellipse, paint_shape, rgb, smooth_closed, soft_spot,
                    stroke_line)

LEAF = (104, 178, 64)
STEM = (120, 84, 48)

# body colour, patch colour (calm disc under the number), shoe colour
FRUIT_LOOK = {
    1: dict(body=(214, 36, 56), patch=(232, 84, 96), shoe=(246, 146, 30)),
    2: dict(body=(196, 214, 84), patch=(250, 246, 206), shoe=(0, 150, 214)),
    3: dict(body=(247, 150, 30), patch=(226, 112, 12), shoe=(2, 140, 64)),
    4: dict(body=(252, 214, 52), patch=(204, 138, 4), shoe=(60, 140, 210)),
    5: dict(body=(252, 170, 120), patch=(230, 104, 96), shoe=(205, 74, 151)),
    6: dict(body=(128, 72, 156), patch=(156, 104, 186), shoe=(246, 180, 40)),
    7: dict(body=(72, 104, 196), patch=(102, 136, 220), shoe=(240, 96, 96)),
    8: dict(body=(150, 204, 56), patch=(96, 158, 30), shoe=(214, 60, 60)),
}


def _polar(fn, n=56):
    return [(math.cos(2 * math.pi * i / n) * fn(2 * math.pi * i / n),
             math.sin(2 * math.pi * i / n) * fn(2 * math.pi * i / n)) for i in range(n)]


def _dent(a, centre, width, depth):
    d = math.atan2(math.sin(a - centre), math.cos(a - centre))
    return depth * math.exp(-(d / width) ** 2)


TOP = -math.pi / 2
BOTTOM = math.pi / 2

# Unit outlines of the bodies (points of a smooth closed curve).
BODY = {
    1: [(x * 1.05, y) for x, y in _polar(lambda a: 1 - _dent(a, TOP, 0.32, 0.16))],
    2: [(0, -1.30), (0.30, -1.24), (0.44, -0.95), (0.52, -0.55), (0.82, -0.12), (0.98, 0.36),
        (0.86, 0.82), (0.46, 1.06), (0, 1.10), (-0.46, 1.06), (-0.86, 0.82), (-0.98, 0.36),
        (-0.82, -0.12), (-0.52, -0.55), (-0.44, -0.95), (-0.30, -1.24)],
    3: [(x, y) for x, y in _polar(lambda a: 1 - _dent(a, TOP, 0.25, 0.05))],
    4: [(x * 0.86, y * 1.02) for x, y in _polar(
        lambda a: 1 + _dent(a, TOP, 0.16, 0.13) + _dent(a, BOTTOM, 0.16, 0.13))],
    5: [(x * 1.02, y) for x, y in _polar(
        lambda a: 1 - _dent(a, TOP, 0.30, 0.13) + _dent(a, BOTTOM, 0.5, 0.04))],
    6: [(x * 1.12, y * 0.94) for x, y in _polar(lambda a: 1 - _dent(a, TOP, 0.35, 0.08))],
    7: [(x, y) for x, y in _polar(lambda a: 1)],
    8: [(x * 1.08, y) for x, y in _polar(
        lambda a: 1 - _dent(a, TOP, 0.42, 0.17) - _dent(a, BOTTOM, 0.35, 0.07))],
}


def body_extent(level):
    pts = BODY[level]
    return (min(p[0] for p in pts), min(p[1] for p in pts),
            max(p[0] for p in pts), max(p[1] for p in pts))


def body_path(level, cx, cy, R, sx=1.0, sy=1.0):
    pts = [(cx + x * R * sx, cy + y * R * sy) for x, y in BODY[level]]
    return lambda ctx: smooth_closed(ctx, pts)


def leaf(ctx, x, y, length, angle, colour=LEAF, width=0.42):
    """A leaf from its base (x, y) pointing at angle (radians)."""
    ctx.save()
    ctx.translate(x, y)
    ctx.rotate(angle)
    w = length * width

    def path(c):
        c.new_sub_path()
        c.move_to(0, 0)
        c.curve_to(length * 0.25, -w, length * 0.75, -w * 0.9, length, 0)
        c.curve_to(length * 0.75, w * 0.9, length * 0.25, w, 0, 0)
        c.close_path()
    paint_shape(ctx, path, colour, width=OUT * 0.8, shade=0.18, light=0.35,
                light_at=(-0.2, -0.5), light_size=(0.4, 0.3))
    stroke_line(ctx, [(length * 0.12, 0), (length * 0.5, -w * 0.08), (length * 0.82, 0)],
                style.darker(colour, 0.75), OUT * 0.5)
    ctx.restore()


def draw_top(ctx, level, cx, cy, R, sx=1.0, sy=1.0, sway=0.0):
    """Stem, leaf or crown above the body; (cx, cy) is the body centre."""
    x0, y0, x1, y1 = body_extent(level)
    top = cy + y0 * R * sy
    if level == 1:
        # a long cherry stem with a leaf
        base = (cx, top + R * 0.16)
        tip = (cx + R * (0.28 + sway), top - R * 0.95)
        stroke_line(ctx, [base, (cx + R * 0.02, top - R * 0.4), tip], style.darker(STEM), OUT + 3.6)
        stroke_line(ctx, [base, (cx + R * 0.02, top - R * 0.4), tip], (132, 150, 56), 3.4)
        leaf(ctx, tip[0] - 1, tip[1] + 2, R * 0.78, -0.25)
    elif level == 7:
        # the crown of a blueberry
        ccx, ccy = cx, top + R * 0.2
        pts = []
        for i in range(10):
            r = R * (0.36 if i % 2 == 0 else 0.16)
            a = -math.pi / 2 + math.pi * i / 5
            pts.append((ccx + math.cos(a) * r, ccy + math.sin(a) * r * 0.55))
        paint_shape(ctx, lambda c: smooth_closed(c, pts, 0.5), (40, 58, 130), width=OUT * 0.8,
                    shade=0, light=0)
        ellipse(ctx, ccx, ccy, R * 0.12, R * 0.07)
        rgb(ctx, (28, 36, 90))
        ctx.fill()
    else:
        stem_h = {2: 0.4, 3: 0.22, 4: 0.12, 5: 0.2, 6: 0.3, 8: 0.34}[level] * R
        base = (cx, top + R * 0.12)
        tip = (cx + R * (0.1 + sway), top - stem_h)
        stroke_line(ctx, [base, tip], style.darker(STEM, 0.7), OUT + 4.2, smooth=False)
        stroke_line(ctx, [base, tip], STEM, 4.2, smooth=False)
        ll = {2: 0.62, 3: 0.72, 4: 0.6, 5: 0.7, 6: 0.5, 8: 0.66}[level] * R
        leaf(ctx, tip[0] - 0.5, tip[1] + stem_h * 0.45, ll, -0.42)


def paint_body(ctx, level, cx, cy, R, sx=1.0, sy=1.0, patch_at=None, patch_r=0):
    look = FRUIT_LOOK[level]
    body = look["body"]
    path = body_path(level, cx, cy, R, sx, sy)
    x0, y0, x1, y1 = body_extent(level)
    ext = (cx + (x0 + x1) / 2 * R * sx, cy + (y0 + y1) / 2 * R * sy,
           (x1 - x0) / 2 * R * sx, (y1 - y0) / 2 * R * sy)
    paint_shape(ctx, path, body, shade=0.25, light=0.65, extent=ext,
                light_at=(-0.42, -0.48), light_size=(0.26, 0.17))
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    if level == 5:
        # the peach's rosy cheek and its seam
        soft_spot(ctx, ext[0] + ext[2] * 0.35, ext[1] + ext[3] * 0.25, ext[2] * 0.7, ext[3] * 0.6,
                  (240, 110, 110), 0.45, hard=0.2)
        stroke_line(ctx, [(cx + R * 0.05, cy - R * 0.86), (cx + R * 0.38, cy - R * 0.2),
                          (cx + R * 0.34, cy + R * 0.5)], style.darker(body, 0.82), OUT * 0.8)
    if level == 6:
        # a soft bloom on the plum
        soft_spot(ctx, ext[0] - ext[2] * 0.1, ext[1] - ext[3] * 0.2, ext[2] * 0.8, ext[3] * 0.7,
                  (190, 160, 215), 0.25, hard=0.3)
    if level == 3:
        # dimples of the orange peel
        for i in range(14):
            a = i * 2.399
            r = 0.35 + 0.5 * ((i * 37) % 11) / 11.0
            px, py = cx + math.cos(a) * r * R * 0.9, cy + math.sin(a) * r * R * 0.9
            ellipse(ctx, px, py, R * 0.028, R * 0.028)
            rgb(ctx, style.darker(body, 0.86), 0.8)
            ctx.fill()
    if patch_at is not None:
        px, py = patch_at
        # a calm, flat disc for the number, with a soft rim so it reads as one patch
        ellipse(ctx, px, py, patch_r + 2.2, patch_r + 2.2)
        rgb(ctx, style.mix(look["patch"], body, 0.5))
        ctx.fill()
        ellipse(ctx, px, py, patch_r, patch_r)
        rgb(ctx, look["patch"])
        ctx.fill()
    ctx.restore()


def fruit_scale(level, w, h, cx, cy):
    """Largest body radius that fits the picture around the number's centre."""
    x0, y0, x1, y1 = body_extent(level)
    m = OUT + 1.5
    r = min((cx - m) / -x0, (w - m - cx) / x1, (h - m - cy) / y1)
    top_room = {1: 0.95, 2: 0.72, 3: 0.42, 4: 0.38, 5: 0.42, 6: 0.42, 7: 0.05, 8: 0.55}[level]
    r = min(r, (cy - m) / (-y0 + top_room))
    return r


def draw_fruit(ctx, w, h, level, patch):
    """The fruit on the tree; with patch, a calm disc where the game writes the number."""
    from catalog import FRUIT_TEXT_SHIFT
    cx = w / 2.0
    ny = h / 2.0 + 10 + FRUIT_TEXT_SHIFT[level]
    if level == 7:
        _draw_blueberries(ctx, w, h, cx, ny, patch)
        return
    x0, y0, x1, y1 = body_extent(level)
    R = fruit_scale(level, w, h, cx, ny)
    # keep the body centre near the number; nudge down if there is spare room below
    cy = ny
    spare = (h - OUT - 1.5) - (cy + y1 * R)
    cy += max(0.0, min(spare, R * 0.08))
    if level == 2:
        cy = ny - R * 0.12   # the number sits on the pear's round belly
        R = min(R, (h - OUT - 1.5 - cy) / y1)
    draw_top(ctx, level, cx, cy, R)
    pr = R * (0.6 if level != 2 else 0.66)
    paint_body(ctx, level, cx, cy, R, patch_at=(cx, ny) if patch else None, patch_r=pr)


def _draw_blueberries(ctx, w, h, cx, ny, patch):
    R = min(w / 2 - OUT - 1.5, h - OUT - 1.5 - ny)
    small = R * 0.48
    for sx in (-1, 1):
        bx, by = cx + sx * R * 0.5, ny - R * 0.8
        paint_body(ctx, 7, bx, by, small)
        draw_top(ctx, 7, bx, by, small)
    leaf(ctx, cx + 2, ny - R * 1.05, R * 0.7, -0.9)
    paint_body(ctx, 7, cx, ny, R, patch_at=(cx, ny) if patch else None, patch_r=R * 0.62)
    draw_top(ctx, 7, cx, ny, R)


# ---------------------------------------------------------------- characters

def body_radius(level):
    return {1: 40, 2: 40, 3: 42, 4: 46, 5: 42, 6: 41, 7: 42, 8: 42}[level]


def _eye(ctx, x, y, R, look_dx, blink=False):
    rx, ry = R * 0.2, R * 0.25
    if blink:
        stroke_line(ctx, [(x - rx, y), (x, y + ry * 0.4), (x + rx, y)], (60, 36, 36), 2.6)
        return
    ellipse(ctx, x, y, rx, ry)
    rgb(ctx, (255, 255, 255))
    ctx.fill_preserve()
    rgb(ctx, (70, 44, 44))
    ctx.set_line_width(1.6)
    ctx.stroke()
    px, py = x + look_dx * rx * 0.35, y + ry * 0.12
    ellipse(ctx, px, py, rx * 0.62, ry * 0.6)
    rgb(ctx, (52, 32, 36))
    ctx.fill()
    ellipse(ctx, px + rx * 0.22, py - ry * 0.25, rx * 0.24, rx * 0.24)
    rgb(ctx, (255, 255, 255))
    ctx.fill()
    ellipse(ctx, px - rx * 0.22, py + ry * 0.25, rx * 0.1, rx * 0.1)
    ctx.fill()


def draw_face(ctx, level, cx, cy, R, sx, sy, facing=0, mouth="smile"):
    """Big eyes with a glint, rosy cheeks and a small smile."""
    fx = cx + facing * R * 0.22
    ey = cy - R * 0.08 * sy
    gap = R * 0.33
    for s in (-1, 1):
        _eye(ctx, fx + s * gap, ey, R, facing)
        soft_spot(ctx, fx + s * R * 0.6, cy + R * 0.3 * sy, R * 0.17, R * 0.11,
                  (255, 120, 130), 0.55)
    my = cy + R * 0.3 * sy
    dark = (90, 30, 40)
    if mouth == "open":
        ctx.new_path()
        ctx.move_to(fx - R * 0.2, my - R * 0.03)
        ctx.curve_to(fx - R * 0.18, my + R * 0.26, fx + R * 0.18, my + R * 0.26, fx + R * 0.2,
                     my - R * 0.03)
        ctx.close_path()
        rgb(ctx, dark)
        ctx.fill_preserve()
        ctx.set_line_width(1.5)
        ctx.stroke()
        ellipse(ctx, fx, my + R * 0.12, R * 0.09, R * 0.05)
        rgb(ctx, (240, 110, 120))
        ctx.fill()
    else:
        stroke_line(ctx, [(fx - R * 0.17, my), (fx, my + R * 0.13), (fx + R * 0.17, my)], dark, 2.6)


def limb(ctx, pts, colour, width=4.0):
    stroke_line(ctx, pts, colour, width)


def hand(ctx, x, y, colour, r=4.6):
    ellipse(ctx, x, y, r, r)
    rgb(ctx, colour)
    ctx.fill()


def shoe(ctx, x, y, colour, toe=0.0):
    """A little rounded shoe whose sole sits on y; toe < 0 points it left."""
    ctx.save()
    ctx.translate(x, y)
    rx, ry = 9.5, 6.2

    def path(c):
        c.new_sub_path()
        c.move_to(-rx + toe * 3, 0)
        c.curve_to(-rx + toe * 3, -ry * 1.5, rx + toe * 3, -ry * 1.5, rx + toe * 3, 0)
        c.close_path()
        ellipse(c, toe * 4.5, -ry * 0.45, rx * 0.95 + abs(toe) * 2, ry * 0.55)
    paint_shape(ctx, path, colour, width=2.4, shade=0.2, light=0.6, light_at=(-0.2, -0.55),
                light_size=(0.35, 0.3))
    ctx.restore()


POSES = {
    # body centre lift above the stand position, squash, arms and legs
    "stand": dict(lift=0, sx=1.0, sy=1.0),
    "crouch": dict(lift=-9, sx=1.1, sy=0.86),
    "air": dict(lift=70, sx=0.94, sy=1.08),
}


def draw_character(ctx, fw, fh, level, strip, pose):
    """One frame of a level character. strip: jump / walk / wave; pose as in the sheets."""
    look = FRUIT_LOOK[level]
    R = body_radius(level)
    x0, y0, x1, y1 = body_extent(level)
    limb_c = style.darker(look["body"], 0.55)
    foot = fh - 4.0
    leg = 30.0 if strip != "wave" else 26.0
    facing = 0
    mouth = "smile"
    cx = fw / 2.0
    sx = sy = 1.0
    lift = 0
    if strip == "jump":
        p = POSES[pose]
        sx, sy, lift = p["sx"], p["sy"], p["lift"]
        if pose == "air":
            mouth = "open"
    elif strip == "walk":
        facing = -1
        cx = fw / 2.0
        lift = 3 if pose == 1 else 0
    elif strip == "wave":
        cx = fw / 2.0 - 3
    hip_y = foot - leg - lift
    if strip == "jump" and pose == "crouch":
        hip_y = foot - leg * 0.62
    cy = hip_y - y1 * R * sy + R * 0.16
    bw = x1 * R * sx           # half width of the body
    sh_y = cy + R * 0.12 * sy  # shoulder height
    legs = []                  # (points, shoe position, toe)
    arms = []                  # (points)
    hx = R * 0.32
    if strip == "jump" and pose == "stand":
        for s in (-1, 1):
            legs.append(([(cx + s * hx, hip_y - 6), (cx + s * (hx + 2), foot - 6)],
                         (cx + s * (hx + 3), foot), s * 0.4))
            arms.append([(cx + s * bw * 0.8, sh_y), (cx + s * (bw + 9), sh_y + 18),
                         (cx + s * (bw + 12), sh_y + 34)])
    elif strip == "jump" and pose == "crouch":
        for s in (-1, 1):
            legs.append(([(cx + s * hx, hip_y - 4), (cx + s * (hx + 12), hip_y + 8),
                          (cx + s * (hx + 6), foot - 6)], (cx + s * (hx + 7), foot), s * 0.5))
            arms.append([(cx + s * bw * 0.8, sh_y), (cx + s * (bw + 14), sh_y + 8),
                         (cx + s * (bw + 22), sh_y - 2)])
    elif strip == "jump" and pose == "air":
        for s in (-1, 1):
            legs.append(([(cx + s * hx, hip_y - 6), (cx + s * (hx - 2), hip_y + 14),
                          (cx + s * (hx + 4), hip_y + leg - 4)], (cx + s * (hx + 5), hip_y + leg + 2),
                         s * 0.2))
            arms.append([(cx + s * bw * 0.8, sh_y - 4), (cx + s * (bw + 10), sh_y - 30),
                         (cx + s * (bw + 16), sh_y - 62)])
    elif strip == "walk":
        # two steps facing left: legs wide apart (contact), then passing with one foot up;
        # the arms swing out from the sides against the legs
        if pose == 0:
            feet = [(cx - 27, foot, -1.0), (cx + 22, foot, -0.6)]
            arm_tips = [(cx - bw - 12, sh_y + 22), (cx + bw + 9, sh_y + 20)]
        else:
            feet = [(cx - 8, foot - 7, -1.0), (cx + 9, foot, -1.0)]
            arm_tips = [(cx - bw - 5, sh_y + 32), (cx + bw + 5, sh_y + 30)]
        for s, (fx, fy, toe) in zip((-1, 1), feet):
            hip = (cx + s * hx * 0.5, hip_y - 6)
            knee = ((hip[0] + fx) / 2 - 3, (hip[1] + fy) / 2)
            legs.append(([hip, knee, (fx, fy - 6)], (fx, fy), toe))
        for s, tip in zip((-1, 1), arm_tips):
            ax = cx + s * bw * 0.82
            arms.append([(ax, sh_y), ((ax + tip[0]) / 2 + s * 2, (sh_y + tip[1]) / 2), tip])
    elif strip == "wave":
        for s in (-1, 1):
            legs.append(([(cx + s * hx, hip_y - 6), (cx + s * (hx + 2), foot - 6)],
                         (cx + s * (hx + 3), foot), s * 0.4))
        arms.append([(cx - bw * 0.8, sh_y), (cx - bw - 5, sh_y + 18), (cx - bw - 5, sh_y + 33)])
        if pose == 0:
            # the hand high above the head ...
            arms.append([(cx + bw * 0.8, sh_y), (cx + bw + 10, sh_y - 24), (cx + bw + 4, sh_y - 56)])
        else:
            # ... and down to the side
            arms.append([(cx + bw * 0.8, sh_y), (cx + bw + 12, sh_y - 8), (cx + bw + 14, sh_y - 30)])
    # legs and arms behind the body, shoes and hands on top of the limbs
    for pts, sp, toe in legs:
        limb(ctx, pts, limb_c)
    for pts, sp, toe in legs:
        shoe(ctx, sp[0], sp[1], look["shoe"], toe)
    for pts in arms:
        limb(ctx, pts, limb_c)
        hand(ctx, pts[-1][0], pts[-1][1], limb_c)
    sway = 0.08 if (strip == "walk" and pose == 1) else 0.0
    if level != 7:
        draw_top(ctx, level, cx, cy, R, sx, sy, sway=sway)
    paint_body(ctx, level, cx, cy, R, sx, sy)
    if level == 7:
        draw_top(ctx, level, cx, cy, R, sx, sy)   # the crown sits on the berry
    draw_face(ctx, level, cx, cy, R, sx, sy, facing, mouth)
