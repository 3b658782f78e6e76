"""Marks: the header's tick and cross counters and the big red cross of a wrong answer."""
import math

import cairo

import common as C
from common import style

RED = (232, 52, 44)
GREEN = (84, 186, 60)


def cross_path(ctx, cx, cy, w, h, t):
    """A cross of two bars of thickness t, spanning w x h, bar ends rounded a little.
    The cross is the one shape allowed corners: it must read as 'no' at once."""
    ang = math.atan2(h, w)
    for sign in (1, -1):
        ctx.save()
        ctx.translate(cx, cy)
        ctx.rotate(sign * ang)
        length = math.hypot(w, h) - t * 0.9
        C.rounded_rect(ctx, -length / 2, -t / 2, length, t, t * 0.22)
        ctx.restore()


def cross(ctx, w, h, thick, border, rim_w, pad=None):
    cx, cy = w / 2, h / 2
    pad = thick * 0.3 if pad is None else pad
    inner_w, inner_h = w - 2 * (border + rim_w) - pad, h - 2 * (border + rim_w) - pad

    def path(c):
        cross_path(c, cx, cy, inner_w, inner_h, thick)

    # union of both bars painted as strokes: rim, white border, red
    for width, col in ((2 * (border + rim_w), (120, 20, 20)), (2 * border, (255, 255, 255))):
        ctx.new_path()
        path(ctx)
        ctx.set_line_width(width)
        C.rgb(ctx, col)
        ctx.stroke()
    ctx.new_path()
    path(ctx)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    C.rgb(ctx, RED)
    ctx.fill()
    # highlight along the upper edge: the cross minus itself moved down a little
    ctx.save()
    ctx.new_path()
    path(ctx)
    ctx.clip()
    ctx.push_group()
    C.rgb(ctx, style.lighter(RED, 0.4), 0.9)
    ctx.paint()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    ctx.translate(0, thick * 0.22)
    ctx.new_path()
    path(ctx)
    ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint()
    ctx.restore()


def wrong_hit(ctx, w, h):
    cross(ctx, w, h, thick=19, border=4.5, rim_w=C.OUT)


def counter_wrong(ctx, w, h):
    cross(ctx, w, h, thick=8.0, border=1.8, rim_w=1.5, pad=0.6)


def counter_correct(ctx, w, h):
    pts = [(w * 0.18, h * 0.54), (w * 0.41, h * 0.77), (w * 0.81, h * 0.22)]

    def line(c, width):
        c.new_path()
        c.move_to(*pts[0])
        c.line_to(*pts[1])
        c.line_to(*pts[2])
        c.set_line_width(width)

    for width, col in ((11.5, (30, 90, 25)), (8.5, (255, 255, 255)), (5.2, GREEN)):
        line(ctx, width)
        C.rgb(ctx, col)
        ctx.stroke()
    line(ctx, 1.6)
    ctx.save()
    ctx.translate(-0.6, -1.0)
    C.rgb(ctx, style.lighter(GREEN, 0.55), 0.9)
    ctx.stroke()
    ctx.restore()


def catalog():
    return [
        dict(path="images/levels/common/wrongHitX.png", w=86, h=105, draw=wrong_hit),
        dict(path="images/levels/common/counterWrong.png", w=25, h=30, draw=counter_wrong),
        dict(path="images/levels/common/counterCorrect.png", w=32, h=28, draw=counter_correct),
    ]
