"""Small cairo drawing helpers shared by both picture generators."""
import math

import cairo

import style


def rgb(ctx, c, a=1.0):
    ctx.set_source_rgba(*style.cairo_rgb(c, a))


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(rx, ry)
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.close_path()
    ctx.restore()


def soft_spot(ctx, cx, cy, rx, ry, colour, alpha, hard=0.45):
    """A soft-edged ellipse (highlights, glows, blush)."""
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    pat = cairo.RadialGradient(0, 0, 0, 0, 0, 1)
    r, g, b = [v / 255.0 for v in colour]
    pat.add_color_stop_rgba(0, r, g, b, alpha)
    pat.add_color_stop_rgba(hard, r, g, b, alpha * 0.85)
    pat.add_color_stop_rgba(1, r, g, b, 0)
    ctx.set_source(pat)
    ctx.new_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def render_with(new_surface, draw, w, h, scale, **kw):
    """Runs draw(ctx, w, h, **kw) on a fresh surface made by new_surface(w, h, scale)."""
    surf, ctx = new_surface(w, h, scale)
    ctx.save()
    draw(ctx, w, h, **kw)
    ctx.restore()
    surf.flush()
    return surf
