"""Buttons: rounded pills with a label, each as a pair plain + "Over" (pressed)."""
import math

import cairo

import common as C
from common import style

GREEN = (96, 186, 56)
BLUE = (0, 164, 230)
ORANGE = (246, 146, 30)
PINK = (214, 84, 160)
PURPLE = (150, 104, 178)

LIP = 5          # depth of the button's darker base: it looks like a key that can be pressed
PRESS = 2        # the pressed picture sits this much lower


def _body_geometry(w, h, pressed):
    top = 1.5 + (PRESS if pressed else 0)
    bottom = h - 1.5 - LIP + (PRESS if pressed else 0)
    return top, bottom


def arrow_icon(ctx, cx, cy, s, colour, rim):
    pts = [(cx - s * 0.45, cy - s * 0.55), (cx + s * 0.6, cy), (cx - s * 0.45, cy + s * 0.55)]
    ctx.new_path()
    C.rounded_polygon(ctx, pts, s * 0.18)
    ctx.set_line_width(OUTW)
    C.rgb(ctx, rim)
    ctx.stroke_preserve()
    C.rgb(ctx, colour)
    ctx.fill()


def replay_icon(ctx, cx, cy, s, colour, rim):
    r = s * 0.42
    a0, a1 = math.radians(-60), math.radians(220)

    def ring(c):
        c.new_path()
        c.arc(cx, cy, r, a0, a1)

    ax, ay = cx + r * math.cos(a0), cy + r * math.sin(a0)
    head = [(ax - s * 0.26, ay - s * 0.05), (ax + s * 0.2, ay - s * 0.2), (ax + s * 0.05, ay + s * 0.26)]
    for width, col in ((s * 0.2 + OUTW * 2, rim), (s * 0.2, colour)):
        ring(ctx)
        ctx.set_line_width(width)
        C.rgb(ctx, col)
        ctx.stroke()
    ctx.new_path()
    C.rounded_polygon(ctx, head, s * 0.06)
    ctx.set_line_width(OUTW * 2)
    C.rgb(ctx, rim)
    ctx.stroke_preserve()
    C.rgb(ctx, colour)
    ctx.fill()


OUTW = 2.0


def button(ctx, w, h, text, colour, pressed=False, icon=None):
    top, bottom = _body_geometry(w, h, pressed)
    body_h = bottom - top
    r = body_h / 2
    col = style.darker(colour, 0.86) if pressed else colour
    rim = style.darker(col, 0.6)
    base = style.darker(col, 0.72)

    def body(c):
        C.rounded_rect(c, 1.5, top, w - 3, body_h, r)

    def lip(c):
        C.rounded_rect(c, 1.5, top + (LIP - PRESS if pressed else LIP), w - 3, body_h, r)

    # soft ground shadow, then the darker base, then the face
    ctx.new_path()
    lip(ctx)
    C.rgb(ctx, base)
    ctx.fill_preserve()
    C.rgb(ctx, rim)
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    ctx.new_path()
    body(ctx)
    pat = cairo.LinearGradient(0, top, 0, bottom)
    pat.add_color_stop_rgb(0, *[v / 255 for v in style.lighter(col, 0.35)])
    pat.add_color_stop_rgb(0.55, *[v / 255 for v in col])
    pat.add_color_stop_rgb(1, *[v / 255 for v in style.darker(col, 0.9)])
    ctx.set_source(pat)
    ctx.fill_preserve()
    C.rgb(ctx, rim)
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    # glossy band on the upper half
    ctx.new_path()
    C.rounded_rect(ctx, r * 0.55, top + body_h * 0.1, w - r * 1.1, body_h * 0.36, body_h * 0.18)
    C.rgb(ctx, (255, 255, 255), 0.28 if not pressed else 0.18)
    ctx.fill()

    # label (and its icon) centred on the face
    max_size = max(C.MIN_TEXT, min(38, body_h * 0.62))
    # Words too long for one line take the icon's room first (the word says it alone), then
    # reach nearer the round ends, where the face is still tall enough for one line; only
    # then are they broken into lines.
    tries = [(0.55, icon, False)] + ([(0.55, None, False)] if icon else []) + \
        [(0.3, None, False), (0.55, None, True)]
    for end, icon, rewrap in tries:
        icon_w = body_h * 0.62 if icon else 0
        gap = body_h * 0.16 if icon else 0
        avail_w = w - 2 * r * end - icon_w - gap - 2 * OUTW    # the label's rim stays inside
        try:
            # the label's rim and its shadow below stay on the face too
            lines, size, dx, dy = C.fit_block(ctx, [text], 0, top, avail_w,
                                              body_h - 2 * OUTW - 2, max_size,
                                              sticker=False, what=text, rewrap=rewrap)
            break
        except C.DoesNotFit:
            if rewrap:
                raise
    x0, y0, x1, y1 = C.ink_box(ctx, lines, size)
    text_w = x1 - x0
    group_w = text_w + gap + icon_w
    left = w / 2 - group_w / 2
    # Right to left (Arabic) the icon changes sides and points the other way: "next" leads
    # to the left, the words read from the right.
    rtl = C.right_to_left()
    if (icon == "replay") != rtl:
        text_left = left + icon_w + gap
        icon_cx = left + icon_w / 2
    else:
        text_left = left
        icon_cx = left + text_w + gap + icon_w / 2
    tx = text_left - x0
    ty = top + body_h / 2 - (y0 + y1) / 2 - 1
    def label_path(c, dyy=0.0):
        C.lines_path(c, lines, size, ox=tx, oy=ty + dyy)
    C.record_fit((r * end, top, w - 2 * r * end, body_h), C.path_ink(ctx, label_path, OUTW, 2.0))
    C.dilate(ctx, lambda c: label_path(c, 2.0), OUTW, style.darker(col, 0.45), 0.25)
    C.dilate(ctx, label_path, OUTW, rim)
    ctx.new_path()
    label_path(ctx)
    C.rgb(ctx, (255, 255, 255))
    ctx.fill()
    cy = top + body_h / 2
    ctx.save()
    if rtl:
        ctx.translate(2 * icon_cx, 0)
        ctx.scale(-1, 1)
    if icon == "next":
        arrow_icon(ctx, icon_cx, cy, icon_w, (255, 255, 255), rim)
    elif icon == "replay":
        replay_icon(ctx, icon_cx, cy, icon_w, (255, 255, 255), rim)
    ctx.restore()


def hamburger(ctx, w, h, pressed=False):
    """The menu button: a rounded orange key with three white bars."""
    top, bottom = _body_geometry(w, h, pressed)
    col = style.darker(ORANGE, 0.86) if pressed else ORANGE
    rim = style.darker(col, 0.6)
    body_h = bottom - top
    ctx.new_path()
    C.rounded_rect(ctx, 1.5, top + (LIP - PRESS if pressed else LIP), w - 3, body_h, 14)
    C.rgb(ctx, style.darker(col, 0.72))
    ctx.fill_preserve()
    C.rgb(ctx, rim)
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    C.paint(ctx, lambda c: C.rounded_rect(c, 1.5, top, w - 3, body_h, 14), col, outline=rim,
            shade=False, light_alpha=0.5)
    for i in range(3):
        y = top + body_h * (0.3 + 0.2 * i)
        for width, c, a in ((9 + OUTW * 2, rim, 1), (9, (255, 255, 255), 1)):
            ctx.new_path()
            ctx.move_to(w * 0.27, y)
            ctx.line_to(w * 0.73, y)
            ctx.set_line_width(width)
            C.rgb(ctx, c, a)
            ctx.stroke()


def quiet_button(ctx, w, h, text, colour, pressed=False):
    """A secondary choice: a pale, flat pill, smaller than its touch box and without gloss, so
    the main button beside it is the one the eye goes to first."""
    bw, bh = w * 0.62, h * 0.74
    while True:
        x0, y0 = (w - bw) / 2, (h - bh) / 2 + (PRESS if pressed else 0)
        try:
            lines, size, dx, dy = C.fit_block(ctx, [text], x0 + bh * 0.3, y0, bw - bh * 0.6, bh,
                                              28, sticker=False, what=text)
            break
        except C.DoesNotFit:
            if bw >= w - 6:
                raise
            bw = min(w - 6, bw + 12)    # longer words: a longer pill, still inside the picture
    face = (246, 236, 222) if not pressed else (230, 216, 198)
    rim = style.darker(colour, 0.75)
    C.paint(ctx, lambda c: C.rounded_rect(c, x0, y0, bw, bh, bh / 2), face, outline=rim,
            width=2.0, shade=False, light=False)
    ctx.new_path()
    C.lines_path(ctx, lines, size, ox=dx, oy=dy)
    C.record_fit((x0 + bh * 0.3, y0, bw - bh * 0.6, bh), ctx.path_extents())
    C.rgb(ctx, style.darker(colour, 0.62))
    ctx.fill()


def close_button(ctx, w, h, pressed=False):
    """A round red key with a white cross: closes the panel it sits on."""
    col = (226, 74, 64) if not pressed else style.darker((226, 74, 64), 0.86)
    rim = style.darker(col, 0.6)
    r = min(w, h) / 2 - 2
    cx, cy = w / 2, h / 2 - LIP / 2 + (PRESS if pressed else 0)
    C.paint(ctx, lambda c: C.ellipse(c, cx, cy + (LIP - PRESS if pressed else LIP), r - 1, r - 1),
            style.darker(col, 0.72), outline=rim, shade=False, light=False)
    C.paint(ctx, lambda c: C.ellipse(c, cx, cy, r - 1, r - 1), col, outline=rim, shade=False,
            light_alpha=0.45)
    arm = r * 0.42
    for width, colour in ((r * 0.26 + OUTW * 2, rim), (r * 0.26, (255, 255, 255))):
        for sx in (-1, 1):
            ctx.new_path()
            ctx.move_to(cx - arm, cy - sx * arm)
            ctx.line_to(cx + arm, cy + sx * arm)
            ctx.set_line_width(width)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            C.rgb(ctx, colour)
            ctx.stroke()


BUTTONS = [
    # path without extension, size, label key, colour, icon
    ("images/sceneStart/btnStart", 327, 73, "btnStart", GREEN, None),
    ("images/sceneStart/btnHighScore", 327, 68, "btnHighScore", BLUE, None),
    ("images/sceneStart/btnMoreGames", 327, 68, "btnMoreGames", PINK, None),
    ("images/uiButtons/btnReplay", 273, 73, "btnReplay", BLUE, "replay"),
    ("images/uiButtons/btnNextSmaller", 218, 73, "btnNext", GREEN, "next"),
    ("images/uiButtons/btnNextInstructions", 137, 47, "btnNext", GREEN, "next"),
    ("images/uiButtons/btnSubmit", 218, 73, "btnSubmit", GREEN, None),
    ("images/sceneReset/resume", 243, 73, "resume", GREEN, None),
    ("images/uiButtons/btnOk", 160, 73, "btnOk", GREEN, None),
    ("images/sceneRating/rateNow", 243, 73, "rateNow", GREEN, None),
    ("images/sceneRating/later", 197, 73, "later", BLUE, None),
    ("images/sceneRating/noThanks", 263, 73, "noThanks", PURPLE, None),
    ("images/sceneGrownups/btnCsv", 300, 66, "btnCsv", BLUE, None),
    ("images/sceneGrownups/btnStartOver", 300, 66, "btnStartOver", ORANGE, None),
    ("images/sceneGrownups/btnUndo", 300, 66, "btnUndo", PURPLE, None),
    ("images/sceneGrownups/btnSettings", 300, 66, "btnSettings", GREEN, None),
    ("images/sceneGrownups/btnProgress", 300, 66, "btnProgress", GREEN, None),
    ("images/sceneGrownups/btnCancel", 240, 73, "btnCancel", GREEN, None),
    ("images/sceneGrownups/btnDone", 218, 73, "btnDone", GREEN, None),
]


def _quiet_start(ctx, w, h, pressed):
    quiet_button(ctx, w, h, C.label("startNewGame"), (190, 70, 40), pressed)


def _button(ctx, w, h, key, colour, icon, pressed):
    button(ctx, w, h, C.label(key), colour, pressed, icon)


def catalog():
    out = []
    for base, w, h, key, colour, icon in BUTTONS:
        for suffix, pressed in (("", False), ("Over", True)):
            out.append(dict(path=base + suffix + ".png", w=w, h=h, draw=_button, words=True,
                            kw=dict(key=key, colour=colour, icon=icon, pressed=pressed)))
    for suffix, pressed in (("", False), ("Over", True)):
        out.append(dict(path="images/uiButtons/btnHamburger%s.png" % suffix, w=61, h=60,
                        draw=hamburger, kw=dict(pressed=pressed)))
        out.append(dict(path="images/uiButtons/btnClose%s.png" % suffix, w=64, h=64,
                        draw=close_button, kw=dict(pressed=pressed)))
        # Starting over clears every score: the quieter of the reset prompt's two choices.
        out.append(dict(path="images/sceneReset/startNewGame%s.png" % suffix, w=383, h=73,
                        draw=_quiet_start, words=True, kw=dict(pressed=pressed)))
    return out
