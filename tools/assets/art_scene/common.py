"""Drawing helpers shared by every picture of this generator.

All drawing happens in 1x units; `render` scales the cairo context so that the same
code makes the 1x and the @2x picture.
"""
import functools
import math
import os
import sys

import cairo

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import style  # noqa: E402  (shared palette, one folder up)
from cairo_basics import ellipse, render_with, rgb, soft_spot  # noqa: E402,F401  (shared helpers)

OUT = style.OUTLINE_1X



def new_surface(w, h, scale):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(w * scale)), int(round(h * scale)))
    ctx = cairo.Context(surf)
    ctx.scale(scale, scale)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    return surf, ctx


render = functools.partial(render_with, new_surface)


# ---------------------------------------------------------------- paths


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()


def smooth_closed(ctx, pts, tension=1.0):
    """Closed Catmull-Rom curve through pts, as cubic Beziers."""
    n = len(pts)
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1, p2, p3 = pts[i - 1], pts[i], pts[(i + 1) % n], pts[(i + 2) % n]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    ctx.close_path()


def smooth_open(ctx, pts, tension=1.0):
    """Open Catmull-Rom curve; continues the current path when there is one."""
    n = len(pts)
    if ctx.has_current_point():
        ctx.line_to(*pts[0])
    else:
        ctx.move_to(*pts[0])
    for i in range(n - 1):
        p0 = pts[max(i - 1, 0)]
        p1, p2 = pts[i], pts[i + 1]
        p3 = pts[min(i + 2, n - 1)]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6 * tension, p1[1] + (p2[1] - p0[1]) / 6 * tension)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6 * tension, p2[1] - (p3[1] - p1[1]) / 6 * tension)
        ctx.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])


def bumpy_blob(cx, cy, rx, ry, bumps, depth, phase=0.0, jitter=None):
    """Points of a cloud or leafy outline: an ellipse with round bumps."""
    pts = []
    n = bumps * 2
    for i in range(n):
        a = phase + 2 * math.pi * i / n
        k = 1.0 if i % 2 == 0 else 1.0 - depth
        if jitter:
            k *= 1.0 + jitter[i % len(jitter)]
        pts.append((cx + math.cos(a) * rx * k, cy + math.sin(a) * ry * k))
    return pts


def scallop(ctx, cx, cy, rx, ry, bumps, depth=0.18, phase=0.0, jitter=None):
    """A bumpy outline made of arcs between points on an ellipse (clouds, canopies)."""
    pts = []
    for i in range(bumps):
        a = phase + 2 * math.pi * i / bumps
        k = 1.0 if not jitter else 1.0 + jitter[i % len(jitter)]
        pts.append((cx + math.cos(a) * rx * k, cy + math.sin(a) * ry * k))
    ctx.new_sub_path()
    ctx.move_to(*pts[0])
    for i in range(bumps):
        p1, p2 = pts[i], pts[(i + 1) % bumps]
        mx, my = (p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2
        # push the midpoint outward for a bump
        dx, dy = mx - cx, my - cy
        d = math.hypot(dx, dy) or 1
        seg = math.hypot(p2[0] - p1[0], p2[1] - p1[1])
        out = seg * depth * 2.2
        bx, by = mx + dx / d * out, my + dy / d * out
        # two control points that make a round lobe
        ctx.curve_to(p1[0] + (bx - mx) * 1.1 + (mx - p1[0]) * 0.05,
                     p1[1] + (by - my) * 1.1 + (my - p1[1]) * 0.05,
                     p2[0] + (bx - mx) * 1.1 + (mx - p2[0]) * 0.05,
                     p2[1] + (by - my) * 1.1 + (my - p2[1]) * 0.05,
                     p2[0], p2[1])
    ctx.close_path()


# ---------------------------------------------------------------- painting

def paint_shape(ctx, path, fill, outline=None, width=OUT, shade=0.22, shade_off=(0.10, 0.12),
                light=0.5, light_at=(-0.35, -0.42), light_size=(0.32, 0.22), extent=None,
                outline_tone=None, shade_tone=None):
    """Fill a shape in the house style: flat fill, one soft shade crescent (bottom-right),
    one soft highlight (top-left) and a rounded outline in a darker tone of the fill.

    path(ctx) appends the shape; extent = (cx, cy, rx, ry) of the shape for placing the
    shade and highlight (guessed from the path's extents when missing).
    """
    ctx.new_path()
    path(ctx)
    if extent is None:
        x0, y0, x1, y1 = ctx.path_extents()
        extent = ((x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2)
    cx, cy, rx, ry = extent
    rgb(ctx, fill)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    if shade:
        st = shade_tone or style.darker(fill, 0.78)
        ctx.new_path()
        ctx.rectangle(cx - rx * 3, cy - ry * 3, rx * 6, ry * 6)
        ctx.save()
        ctx.translate(-rx * shade_off[0] * 2, -ry * shade_off[1] * 2)
        path(ctx)
        ctx.restore()
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        rgb(ctx, st, min(1.0, shade * 3))
        ctx.fill()
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    if light:
        hx, hy = cx + rx * light_at[0], cy + ry * light_at[1]
        soft_spot(ctx, hx, hy, rx * light_size[0], ry * light_size[1], style.lighter(fill, 0.6), light)
    ctx.restore()
    if outline is not False:
        ctx.new_path()
        path(ctx)
        rgb(ctx, outline_tone or style.darker(fill))
        ctx.set_line_width(width)
        ctx.stroke()



def stroke_line(ctx, pts, colour, width, smooth=True):
    ctx.new_path()
    if smooth and len(pts) > 2:
        smooth_open(ctx, pts)
    else:
        ctx.move_to(*pts[0])
        for p in pts[1:]:
            ctx.line_to(*p)
    rgb(ctx, colour)
    ctx.set_line_width(width)
    ctx.stroke()


def outlined_stroke(ctx, pts, fill, width, outline=None, ow=OUT):
    """A thick rounded stroke with an outline (branches, stems, ribbons)."""
    stroke_line(ctx, pts, outline or style.darker(fill), width + 2 * ow * 0.75)
    stroke_line(ctx, pts, fill, width)


def vgradient(ctx, x, y0, w, y1, stops):
    pat = cairo.LinearGradient(0, y0, 0, y1)
    for t, c in stops:
        a = c[3] / 255.0 if len(c) > 3 else 1.0
        pat.add_color_stop_rgba(t, c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)
    ctx.set_source(pat)


def sparkle(ctx, x, y, r, colour=(255, 255, 255), alpha=1.0):
    """A four-pointed twinkle."""
    ctx.new_path()
    ctx.move_to(x, y - r)
    ctx.curve_to(x + r * 0.15, y - r * 0.15, x + r * 0.15, y - r * 0.15, x + r, y)
    ctx.curve_to(x + r * 0.15, y + r * 0.15, x + r * 0.15, y + r * 0.15, x, y + r)
    ctx.curve_to(x - r * 0.15, y + r * 0.15, x - r * 0.15, y + r * 0.15, x - r, y)
    ctx.curve_to(x - r * 0.15, y - r * 0.15, x - r * 0.15, y - r * 0.15, x, y - r)
    ctx.close_path()
    rgb(ctx, colour, alpha)
    ctx.fill()


def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2, round_k=0.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / points
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    if round_k:
        smooth_closed(ctx, pts, tension=round_k)
    else:
        ctx.new_sub_path()
        ctx.move_to(*pts[0])
        for p in pts[1:]:
            ctx.line_to(*p)
        ctx.close_path()
