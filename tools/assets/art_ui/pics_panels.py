"""Overlay panels: high scores, parental gate, reset question and rating request.

The game writes texts and places buttons on these panels at fixed spots; those spots stay
calm here and the panel's own words stand elsewhere.
"""
import math

import cairo

import common as C
from common import style

CREAM = (255, 250, 236)
CREAM_DARK = (246, 232, 200)
FRAME = (246, 146, 30)          # warm orange frame, the colour of level 1 and the title
INK = (96, 58, 32)              # brown words on cream
RIBBON = (0, 164, 230)
SLATE = (44, 98, 74)            # chalkboard behind the white sum of the parental gate


def card(ctx, w, h, frame=FRAME, radius=44):
    """The panel body: soft shadow, thick rounded frame, cream face with a gentle glow."""
    def outer(c):
        C.rounded_rect(c, 3, 3, w - 6, h - 10, radius)

    def inner(c):
        C.rounded_rect(c, 17, 17, w - 34, h - 38, radius - 14)

    C.drop_shadow(ctx, outer, dy=5, alpha=0.25)
    ctx.new_path()
    outer(ctx)
    pat = cairo.LinearGradient(0, 0, 0, h)
    pat.add_color_stop_rgb(0, *[v / 255 for v in style.lighter(frame, 0.25)])
    pat.add_color_stop_rgb(1, *[v / 255 for v in style.darker(frame, 0.88)])
    ctx.set_source(pat)
    ctx.fill_preserve()
    C.rgb(ctx, style.darker(frame, 0.6))
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    # a light line along the frame's top reads as a rounded edge
    ctx.new_path()
    C.rounded_rect(ctx, 8, 8, w - 16, h - 20, radius - 5)
    C.rgb(ctx, style.lighter(frame, 0.55), 0.6)
    ctx.set_line_width(2)
    ctx.stroke()
    ctx.new_path()
    inner(ctx)
    pat = cairo.RadialGradient(w / 2, h * 0.3, 10, w / 2, h * 0.4, max(w, h) * 0.75)
    pat.add_color_stop_rgb(0, *[v / 255 for v in (255, 254, 246)])
    pat.add_color_stop_rgb(1, *[v / 255 for v in CREAM_DARK])
    ctx.set_source(pat)
    ctx.fill_preserve()
    C.rgb(ctx, style.darker(frame, 0.7))
    ctx.set_line_width(C.OUT)
    ctx.stroke()


def ribbon(ctx, x0, x1, y, hgt, text, colour=RIBBON, what=""):
    """A title banner with folded ends."""
    rim = style.darker(colour, 0.6)
    back = style.darker(colour, 0.75)
    tail = hgt * 0.55
    for side in (-1, 1):
        ex = x0 if side < 0 else x1
        pts = [(ex - side * 10, y + hgt * 0.25), (ex + side * tail, y + hgt * 0.25),
               (ex + side * tail * 0.6, y + hgt * 0.62 + 4), (ex + side * tail, y + hgt + 8),
               (ex - side * 10, y + hgt + 8)]
        C.paint(ctx, lambda c, pts=pts: C.rounded_polygon(c, pts, 4), back, outline=rim,
                shade=False, light=False)
    C.paint(ctx, lambda c: C.rounded_rect(c, x0, y, x1 - x0, hgt, 14), colour, outline=rim,
            light_alpha=0.35)
    C.words_in_box(ctx, [text], x0 + 14, y + 2, x1 - x0 - 28, hgt - 4, 50,
                   (255, 255, 255), rim=rim, border=rim, shadow=False, what=what)


def side(x, w):
    """Where a mark drawn at x (from the left) stands: mirrored across the panel in a language
    read from the right, where the game mirrors its rows and its close button."""
    return w - x if C.right_to_left() else x


def star(ctx, cx, cy, r, colour=(255, 200, 40)):
    C.paint(ctx, lambda c: C.star_path(c, cx, cy, r, r * 0.5, round_r=r * 0.14), colour,
            outline=style.darker(colour, 0.62), light_alpha=0.7)


def scores_panel(ctx, w, h):
    card(ctx, w, h)
    x0, x1 = sorted((side(64, w), side(372, w)))
    ribbon(ctx, x0, x1, 22, 66, C.label("scoresTitle"), colour=(214, 84, 160), what="scores")
    close_mark(ctx, side(465, w), 55)
    # five calm row stripes; the game writes value and name on them
    medals = [(255, 196, 30), (190, 200, 214), (222, 140, 70), (0, 174, 239), (96, 186, 56)]
    for i in range(5):
        y = 200 + i * 84
        tone = (255, 244, 214) if i % 2 == 0 else (255, 236, 196)
        C.paint(ctx, lambda c, y=y: C.rounded_rect(c, 28, y - 34, w - 56, 68, 26), tone,
                outline=(226, 196, 150), shade=False, light=False)
        m = medals[i]
        mx = side(52, w)
        C.paint(ctx, lambda c, y=y, mx=mx: C.ellipse(c, mx, y, 21, 21), m,
                outline=style.darker(m, 0.6), light_alpha=0.6)
        C.flat_words(ctx, [str(i + 1)], mx - 21, y - 21, 42, 42, 30, (255, 255, 255),
                     outline=style.darker(m, 0.55), outline_w=1.6, what="rank")
    for x, y, r in ((120, 610, 16), (w / 2, 618, 20), (w - 120, 610, 16)):
        star(ctx, x, y, r)


def padlock(ctx, cx, cy, s):
    gold = (255, 196, 30)
    for width, col in ((s * 0.22 + C.OUT * 2, (110, 110, 124)), (s * 0.22, (196, 200, 212))):
        ctx.new_path()
        ctx.arc(cx, cy - s * 0.2, s * 0.36, math.pi, 2 * math.pi)
        ctx.line_to(cx + s * 0.36, cy + s * 0.1)
        ctx.move_to(cx - s * 0.36, cy - s * 0.2)
        ctx.line_to(cx - s * 0.36, cy + s * 0.1)
        ctx.set_line_width(width)
        C.rgb(ctx, col)
        ctx.stroke()
    C.paint(ctx, lambda c: C.rounded_rect(c, cx - s * 0.6, cy, s * 1.2, s * 0.95, s * 0.2), gold,
            light_alpha=0.7)
    C.paint(ctx, lambda c: C.ellipse(c, cx, cy + s * 0.38, s * 0.12, s * 0.12), (120, 70, 20),
            outline=False, shade=False, light=False)
    ctx.new_path()
    C.rounded_rect(ctx, cx - s * 0.05, cy + s * 0.4, s * 0.1, s * 0.3, s * 0.05)
    C.rgb(ctx, (120, 70, 20))
    ctx.fill()


def key(ctx, cx, cy, s, angle=-0.6):
    gold = (255, 196, 30)
    rim = style.darker(gold, 0.55)
    ctx.save()
    ctx.translate(cx, cy)
    ctx.rotate(angle)

    def shape(c):
        c.new_sub_path()
        c.arc(-s * 0.45, 0, s * 0.3, 0, 2 * math.pi)
        C.rounded_rect(c, -s * 0.2, -s * 0.09, s * 0.95, s * 0.18, s * 0.06)
        C.rounded_rect(c, s * 0.5, 0, s * 0.12, s * 0.28, s * 0.04)
        C.rounded_rect(c, s * 0.28, 0, s * 0.12, s * 0.22, s * 0.04)
    ctx.new_path()
    shape(ctx)
    ctx.set_line_width(C.OUT * 2)
    C.rgb(ctx, rim)
    ctx.stroke_preserve()
    C.rgb(ctx, gold)
    ctx.fill()
    C.ellipse(ctx, -s * 0.45, 0, s * 0.12, s * 0.12)
    C.rgb(ctx, (255, 250, 236))
    ctx.fill()
    C.soft_spot(ctx, -s * 0.52, -s * 0.12, s * 0.12, s * 0.07, (255, 255, 255), 0.6)
    ctx.restore()


GATE_MARGIN = 12       # between the gate's words and its padlock and key


def ink_extent(draw, w, h):
    """(x0, y0, x1, y1) of what draw(ctx) paints on a w x h picture, in 1x pixels."""
    surf, c = C.new_surface(w, h, 1)
    draw(c)
    surf.flush()
    import numpy as np
    stride = surf.get_stride()
    alpha = np.frombuffer(surf.get_data(), np.uint8).reshape(h, stride)[:, 3:w * 4:4]
    ys, xs = np.nonzero(alpha)
    if not len(xs):
        return (0, 0, 0, 0)
    return (float(xs.min()), float(ys.min()), float(xs.max() + 1), float(ys.max() + 1))


def parental_panel(ctx, w, h):
    card(ctx, w, h, frame=(0, 164, 230))
    ribbon(ctx, 150, w - 150, 24, 70, C.label("parentalTitle"), colour=(150, 104, 178),
           what="parental title")
    # a grown-up's hand holding a small one, as a friendly lock
    text = C.voice_text("parental_gate")
    if C.LANG:
        # A language's words stand strictly between the two icons, a margin from each.
        icons = (ink_extent(lambda c: padlock(c, 80, 222, 62), w, h),
                 ink_extent(lambda c: key(c, w - 80, 250, 70), w, h))
        left, right = icons[0][2] + GATE_MARGIN, icons[1][0] - GATE_MARGIN
        C.paragraph_words(ctx, [text], 50, right - left, left, 130, right - left, 220, 54, INK,
                          what="parental words", clear_of=icons)
    else:
        C.paragraph_words(ctx, [text], 50, w - 270, 130, 130, w - 260, 220, 54, INK,
                          what="parental words")
    padlock(ctx, 80, 222, 62)
    key(ctx, w - 80, 250, 70)
    # chalkboard for the sum the game writes in white at y 400
    def slate(c):
        C.rounded_rect(c, 56, 382, w - 112, 104, 22)
    ctx.new_path()
    C.rounded_rect(ctx, 46, 372, w - 92, 124, 28)
    C.rgb(ctx, (176, 110, 58))
    ctx.fill_preserve()
    C.rgb(ctx, (110, 64, 30))
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    C.paint(ctx, slate, SLATE, outline=(26, 60, 44), light=False, shade=False)
    # faint chalk smudges keep it a board without disturbing the sum
    C.soft_spot(ctx, 150, 470, 60, 10, (255, 255, 255), 0.06)
    C.soft_spot(ctx, w - 170, 398, 70, 8, (255, 255, 255), 0.05)
    for x, col in ((100, (255, 255, 255)), (130, (255, 220, 90))):
        ctx.new_path()
        C.rounded_rect(ctx, x, 489, 22, 7, 3.5)
        C.rgb(ctx, col)
        ctx.fill()


def reset_panel(ctx, w, h):
    card(ctx, w, h, frame=(96, 186, 56))
    ribbon(ctx, 140, w - 140, 24, 70, C.label("resetTitle"), colour=(246, 146, 30),
           what="reset title")
    text = C.voice_text("start_will_reset_scores")
    C.paragraph_words(ctx, [text], 44, w - 140, 50, 116, w - 100, 224, 46, INK, leading=1.05,
                      what="reset words")
    for x, y, r in ((110, 600, 18), (w / 2, 606, 22), (w - 110, 600, 18)):
        star(ctx, x, y, r)


def rating_panel(ctx, w, h):
    card(ctx, w, h, frame=(214, 84, 160))
    ribbon(ctx, 80, w - 80, 24, 72, C.label("ratingTitle"), colour=(0, 164, 230),
           what="rating title")
    for i in range(5):
        x = w / 2 + (i - 2) * 92
        star(ctx, x, 196 - (8 if i == 2 else 0) + abs(i - 2) * 4, 38)
    C.flat_words(ctx, [C.label("ratingAsk")], 60, 270, w - 120, 90, 46, INK,
                 what="rating words")
    for x, y, r in ((110, 612, 16), (w - 110, 612, 16)):
        star(ctx, x, y, r)


def close_mark(ctx, cx, cy):
    """The red round "X" where the game's invisible close area is."""
    C.paint(ctx, lambda c: C.ellipse(c, cx, cy, 32, 32), (232, 60, 50),
            outline=(130, 28, 22), light_alpha=0.5)
    for sign in (1, -1):
        for width, col in ((14, (130, 28, 22)), (9, (255, 255, 255))):
            ctx.new_path()
            ctx.move_to(cx - 12, cy - 12 * sign)
            ctx.line_to(cx + 12, cy + 12 * sign)
            ctx.set_line_width(width)
            C.rgb(ctx, col)
            ctx.stroke()


def players_panel(ctx, w, h):
    """Who is playing: the game puts four fruit characters with their names in a row
    between y 130 and 390."""
    card(ctx, w, h, frame=(96, 186, 56))
    x0, x1 = sorted((side(110, w), side(w - 150, w)))
    ribbon(ctx, x0, x1, 24, 70, C.label("playersTitle"), colour=(246, 146, 30),
           what="players title")
    close_mark(ctx, side(w - 62, w), 58)
    for x, y, r in ((110, h - 50, 14), (w / 2, h - 44, 18), (w - 110, h - 50, 14)):
        star(ctx, x, y, r)


def corner_panel(ctx, w, h):
    """The grown-ups' corner: the game writes the players, the figures, the charts and
    the settings on the calm face below the ribbon."""
    card(ctx, w, h, frame=(0, 164, 230), radius=40)
    x0, x1 = sorted((side(90, w), side(w - 150, w)))
    ribbon(ctx, x0, x1, 22, 66, C.label("cornerTitle"), colour=(150, 104, 178),
           what="corner title")
    close_mark(ctx, side(w - 60, w), 55)


def confirm_panel(ctx, w, h):
    card(ctx, w, h, frame=(246, 146, 30))
    ribbon(ctx, 120, w - 120, 22, 66, C.label("confirmTitle"), colour=(232, 80, 60),
           what="confirm title")
    C.paragraph_words(ctx, [C.label("confirmWords")], 40, w - 120, 50, 110, w - 100, 150, 40,
                      INK, leading=1.05, what="confirm words")


RELAXED_MIN = 21       # the sign is a small tag: its word may be smaller than other words


def relaxed_sign(ctx, w, h):
    """A small leaf-green tag that marks scores played without time bonus or penalty."""
    leaf = (96, 186, 56)
    C.paint(ctx, lambda c: C.rounded_rect(c, 2, 2, w - 4, h - 6, (h - 6) / 2), (255, 250, 236),
            outline=style.darker(leaf, 0.6), light=False)
    # a leaf at the left end
    def leaf_path(c):
        cx, cy, s = h * 0.52, h * 0.48, h * 0.34
        c.new_sub_path()
        c.move_to(cx - s, cy + s * 0.7)
        c.curve_to(cx - s, cy - s * 0.6, cx + s * 0.2, cy - s, cx + s, cy - s)
        c.curve_to(cx + s, cy + s * 0.2, cx + s * 0.2, cy + s * 0.9, cx - s, cy + s * 0.7)
        c.close_path()
    word = C.label("relaxedSign")
    if C.LANG:
        # The leaf stays in every language: the word takes the room right of it, a little
        # smaller than elsewhere when it is long, and breaks into two lines only at last.
        C.paint(ctx, leaf_path, leaf, outline=style.darker(leaf, 0.6), width=1.6, light_alpha=0.6)
        left = h * 0.52 + h * 0.34 + 1.6 + 4
        C.flat_words(ctx, [word], left, 5, w - 14 - left, h - 14, 34, style.darker(leaf, 0.55),
                     what="relaxed sign", minimum=RELAXED_MIN)
        return
    try:
        with_leaf = C.fit_block(ctx, [word], h * 0.95, 3, w - h * 0.95 - 10, h - 10, 34,
                                sticker=False, rewrap=False)
    except C.DoesNotFit:
        with_leaf = None      # a longer word takes the leaf's room
    if with_leaf:
        C.paint(ctx, leaf_path, leaf, outline=style.darker(leaf, 0.6), width=1.6, light_alpha=0.6)
        C.flat_words(ctx, [word], h * 0.95, 3, w - h * 0.95 - 10, h - 10, 34,
                     style.darker(leaf, 0.55), what="relaxed sign")
    else:
        C.flat_words(ctx, [word], h * 0.3, 5, w - h * 0.6, h - 14, 34,
                     style.darker(leaf, 0.55), what="relaxed sign")


def catalog():
    return [
        dict(words=True, path="images/scenePlayers/image.png", w=684, h=470, draw=players_panel,
             optimise=True),
        dict(words=True, path="images/sceneGrownups/image.png", w=744, h=1000, draw=corner_panel,
             optimise=True),
        dict(words=True, path="images/sceneGrownups/confirm.png", w=600, h=400, draw=confirm_panel,
             optimise=True),
        dict(words=True, path="images/uiButtons/relaxedSign.png", w=170, h=54, draw=relaxed_sign),
        dict(words=True, path="images/sceneScore/image.png", w=577, h=666, draw=scores_panel, optimise=True),
        dict(words=True, path="images/sceneParental/image.png", w=684, h=697, draw=parental_panel,
             optimise=True),
        dict(words=True, path="images/sceneReset/image.png", w=684, h=661, draw=reset_panel, optimise=True),
        dict(words=True, path="images/sceneRating/image.png", w=684, h=668, draw=rating_panel,
             optimise=True),
    ]
