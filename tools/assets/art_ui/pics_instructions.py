"""Instructions pictures: the level's task in words and a worked example drawn with the
level's own fruit, then the same question the way the game asks it (a cloud and three
fruits, the right one ticked).

The fruit is drawn by the scenery generator's own fruit code, so it is exactly the fruit
on that level's tree.
"""
import math
import os
import re
import sys


import common as C
from common import style
import pics_marks
import pics_panels


def _load_scene_fruits():
    """Import the scenery generator's fruit drawing. Both generators have a module called
    common; theirs is loaded under its own name and ours is put back."""
    folder = os.path.join(C.TOOLS, "art_scene")
    if not os.path.exists(os.path.join(folder, "fruits.py")):
        raise SystemExit("art_ui: %s/fruits.py missing: the instructions draw the level fruits"
                         % folder)
    mine = sys.modules.pop("common")
    sys.path.insert(0, folder)
    try:
        import fruits
    finally:
        sys.modules["art_scene_common"] = sys.modules.pop("common", None)
        sys.modules["common"] = mine
        sys.path.remove(folder)
        # fruit drawing looks up the scenery table when it runs
        sys.path.append(folder)
    return fruits


FRUITS = _load_scene_fruits()

# Fruit picture sizes (as on the tree) and the colour the game writes numbers on them in.
FRUIT_SIZE = {1: (101, 149), 2: (85, 118), 3: (102, 139), 4: (89, 122),
              5: (88, 130), 6: (117, 124), 7: (90, 114), 8: (108, 114)}
FRUIT_TEXT = {n: (255, 255, 255) for n in range(1, 9)}
FRUIT_TEXT[2] = (137, 93, 58)
FRUIT_TEXT_SHIFT = {1: 12, 2: 0, 3: 15, 4: -5, 5: 8, 6: 8, 7: 0, 8: 0}

SIZES = {1: (675, 803), 2: (675, 750), 3: (707, 786), 4: (680, 741),
         5: (680, 767), 6: (680, 772), 7: (675, 739), 8: (675, 749)}

INK = pics_panels.INK


def fruit(ctx, level, cx, bottom, height, patch=False, number=None):
    """The level's fruit standing on `bottom`, `height` tall; with a number like the game."""
    fw, fh = FRUIT_SIZE[level]
    k = height / fh
    ctx.save()
    ctx.translate(cx - fw * k / 2, bottom - fh * k)
    ctx.scale(k, k)
    ctx.new_path()
    FRUITS.draw_fruit(ctx, fw, fh, level, patch)
    ctx.restore()
    if number is not None:
        nx = cx
        ny = bottom - fh * k + (fh / 2 + 10 + FRUIT_TEXT_SHIFT[level]) * k
        size = 50 * k
        C.set_face(ctx, size)
        C.plain_text(ctx, [str(number)], nx, ny, size, FRUIT_TEXT[level],
                     box=(cx - fw * k / 2, bottom - fh * k, fw * k, fh * k))


def crossed(ctx, cx, cy, s):
    """A small red cross over a fruit that is taken away."""
    ctx.save()
    ctx.translate(cx - s / 2, cy - s / 2)
    pics_marks.cross(ctx, s, s, thick=s * 0.2, border=s * 0.05, rim_w=1.5)
    ctx.restore()


def parse_example(text):
    """Tokens of a worked example: numbers and signs ("2 + 3 = 5")."""
    return re.findall(r"\d+|[+\-=]", text)


def group_layout(n, cols):
    rows = (n + cols - 1) // cols
    width = min(n, cols)
    return width, rows


def crate_of_ten(ctx, level, cx, bottom, height):
    """A crate holding ten of the level's fruit, marked 10: tens drawn as things to count."""
    wood, rim = (196, 132, 70), (120, 74, 34)
    cw = height * 1.1
    top = bottom - height * 0.62
    for i, dx in enumerate((-0.3, 0.3, 0.0)):
        fruit(ctx, level, cx + dx * cw, top + height * (0.18 if i < 2 else 0.12),
              height * 0.5)
    C.paint(ctx, lambda c: C.rounded_rect(c, cx - cw / 2, top, cw, bottom - top - 1,
                                          height * 0.08), wood, outline=rim, light_alpha=0.3)
    for k in (1, 2):
        yy = top + (bottom - top) * k / 3
        ctx.new_path()
        ctx.move_to(cx - cw / 2 + 3, yy)
        ctx.line_to(cx + cw / 2 - 3, yy)
        ctx.set_line_width(1.2)
        C.rgb(ctx, rim, 0.6)
        ctx.stroke()
    # the crate as drawn, its outline included, is the room its label may cover
    C.flat_words(ctx, ["10"], cx - cw / 2 + 4, top + 1, cw - 8, bottom - top - 3, 34,
                 (255, 255, 255), outline=rim, outline_w=1.8, what="crate",
                 room=(cx - cw / 2 - C.OUT / 2, top - C.OUT / 2, cw + C.OUT,
                       bottom - top - 1 + C.OUT))


def sum_row(ctx, level, tokens, x, y, w, h, what, tens=False):
    """One worked sum: each number as a group of fruits with the number below it, the
    signs between. Fruits of a number that is taken away are crossed out."""
    groups = []
    sign = "+"
    for t in tokens:
        if t in "+-=":
            groups.append(("op", t))
            sign = t
        else:
            groups.append(("n", int(t), sign == "-"))
    colour = style.LEVEL_COLOUR[level]
    number_h = min(54, h * 0.3)
    op_w_units = 1.0
    numbers = [g[1] for g in groups if g[0] == "n"]
    ops = sum(1 for g in groups if g[0] == "op")
    gaps = len(groups) - 1
    fw, fh = FRUIT_SIZE[level]
    aspect = 1.1 if tens else fw / fh
    if tens:
        numbers = [n // 10 for n in numbers]

    def cell_for(cols):
        cols_total = sum(group_layout(n, cols)[0] for n in numbers)
        rows_max = max(group_layout(n, cols)[1] for n in numbers)
        by_w = w / (cols_total * aspect * 1.1 + ops * op_w_units + gaps * 0.3)
        by_h = (h - number_h - 8) / (rows_max * 1.02)
        return min(by_w, by_h, 96), rows_max

    # as many fruits in a row as gives the biggest fruits
    cols = max((5, 4, 3), key=lambda c: (round(cell_for(c)[0], 1), c))
    cell, rows_max = cell_for(cols)
    fruit_h = cell * 0.98
    fruit_w = fruit_h * aspect
    step_x = fruit_w * 1.1
    widths = []
    for g in groups:
        if g[0] == "op":
            widths.append(cell * op_w_units)
        else:
            cw, _ = group_layout(g[1] // 10 if tens else g[1], cols)
            widths.append(step_x * (cw - 1) + fruit_w)
    total = sum(widths) + cell * 0.3 * gaps
    gx = x + (w - total) / 2
    if C.sum_right_to_left():
        # Arabic school books write a sum from the right: the first number stands rightmost.
        groups, widths = groups[::-1], widths[::-1]
    area_h = rows_max * cell * 1.02
    top = y + (h - number_h - area_h) / 2
    label_y = top + area_h + number_h / 2 + 4
    for g, gw in zip(groups, widths):
        if g[0] == "op":
            box_h = max(40, min(68, cell * 1.4))
            C.flat_words(ctx, [g[1]], gx - 6, top + area_h / 2 - box_h / 2, gw + 12, box_h,
                         max(C.MIN_TEXT, min(64, cell * 1.2)), INK, outline=INK,
                         outline_w=1.2, what=what)
        else:
            n, taken = g[1], g[2]
            shown = n // 10 if tens else n
            cw, rows = group_layout(shown, cols)
            gtop = top + (area_h - rows * cell * 1.02) / 2
            for i in range(shown):
                r, c = divmod(i, cols)
                in_row = min(cols, shown - r * cols)
                # centre a short last row under the full ones
                off = (cw - in_row) * step_x / 2
                fx = gx + off + c * step_x + fruit_w / 2
                fb = gtop + (r + 1) * cell * 1.02
                if taken:
                    ctx.push_group()
                    fruit(ctx, level, fx, fb, fruit_h)
                    ctx.pop_group_to_source()
                    ctx.paint_with_alpha(0.6)
                    crossed(ctx, fx, fb - fruit_h * 0.42, min(fruit_w, fruit_h) * 0.8)
                elif tens:
                    crate_of_ten(ctx, level, fx, fb, fruit_h)
                else:
                    fruit(ctx, level, fx, fb, fruit_h)
            C.words_in_box(ctx, [str(n)], gx - 20, label_y - number_h / 2, gw + 40, number_h,
                           min(46, number_h * 0.9), colour, rim=style.darker(colour, 0.5),
                           what=what)
        gx += gw + cell * 0.3


def counting_row(ctx, level, count, x, y, w, h, what):
    """Counting: fruits in a row with their count under each, then the total."""
    colour = style.LEVEL_COLOUR[level]
    number_h = 54
    fh = min(h - number_h - 10, 150)
    fw = fh * FRUIT_SIZE[level][0] / FRUIT_SIZE[level][1]
    gap = 34
    eq_w = 70
    total = count * fw + (count - 1) * gap + eq_w + 90
    left = x + (w - total) / 2
    top = y + (h - number_h - fh) / 2
    rtl = C.sum_right_to_left()

    def at(px, pw):           # the left edge of something pw wide, mirrored right to left
        return x + w - (px - x) - pw if rtl else px
    for i in range(count):
        cx = at(left + fw / 2 + i * (fw + gap), 0)
        fruit(ctx, level, cx, top + fh, fh)
        C.words_in_box(ctx, [str(i + 1)], cx - 30, top + fh + 4, 60, number_h, 42,
                       (255, 255, 255), rim=style.darker(colour, 0.5), border=colour,
                       what=what)
    ex = left + count * (fw + gap) - gap + 8
    if rtl:
        C.words_in_box(ctx, ["="], at(ex, eq_w), top + fh / 2 - 40, eq_w, 80, 64, INK,
                       rim=style.darker(INK, 0.6), what=what)
        C.words_in_box(ctx, [str(count)], at(ex + eq_w, 90), top + fh / 2 - 50, 90, 100, 86,
                       colour, rim=style.darker(colour, 0.5), what=what)
        return
    C.words_in_box(ctx, ["="], ex, top + fh / 2 - 40, eq_w, 80, 64, INK,
                   rim=style.darker(INK, 0.6), what=what)
    C.words_in_box(ctx, [str(count)], ex + eq_w, top + fh / 2 - 50, 90, 100, 86, colour,
                   rim=style.darker(colour, 0.5), what=what)


def cloud_path(ctx, cx, cy, w, h):
    bumps = [(-0.34, 0.08, 0.26), (-0.12, -0.18, 0.3), (0.16, -0.14, 0.28), (0.36, 0.08, 0.24),
             (0.0, 0.16, 0.34)]
    for bx, by, r in bumps:
        C.ellipse(ctx, cx + bx * w, cy + by * h, r * w, r * h * 1.6)


def game_view(ctx, level, question, answers, right, x, y, w, h, what):
    """The question as the game shows it: a cloud with the sum, three fruits with answers;
    the right fruit is ticked."""
    colour = style.LEVEL_COLOUR[level]
    cloud_w, cloud_h = min(300, w * 0.5), h * 0.36
    ccx, ccy = x + w / 2, y + cloud_h / 2 + 6
    ctx.save()
    ctx.new_path()
    cloud_path(ctx, ccx, ccy + 3, cloud_w, cloud_h)
    C.rgb(ctx, (120, 150, 190), 0.25)
    ctx.fill()
    ctx.new_path()
    cloud_path(ctx, ccx, ccy, cloud_w, cloud_h)
    ctx.set_line_width(C.OUT * 2)
    C.rgb(ctx, (150, 186, 222))
    ctx.stroke_preserve()
    C.rgb(ctx, (255, 255, 255))
    ctx.fill()
    ctx.restore()
    C.flat_words(ctx, [question], ccx - cloud_w * 0.42, ccy - cloud_h * 0.32, cloud_w * 0.84,
                 cloud_h * 0.64, 54, colour, what=what)
    fh = h - cloud_h - 14
    fw = fh * FRUIT_SIZE[level][0] / FRUIT_SIZE[level][1]
    spread = min(w / 3, fw * 1.9)
    bottom = y + h
    for i, a in enumerate(answers):
        fx = x + w / 2 + (i - 1) * spread
        fb = bottom - (10 if i == 1 else 0)
        fruit(ctx, level, fx, fb, fh, patch=True, number=a)
        if a == right:
            ctx.save()
            ctx.translate(fx + fw * 0.3, fb - fh * 0.95)
            ctx.scale(1.5, 1.5)
            pics_marks.counter_correct(ctx, 32, 28)
            ctx.restore()
            # little sparkles round the right fruit
            for ang, d, r in ((-2.4, 0.62, 8), (-0.2, 0.7, 6)):
                sx = fx + math.cos(ang) * fh * d
                sy = fb - fh / 2 + math.sin(ang) * fh * d
                C.paint(ctx, lambda c, sx=sx, sy=sy, r=r: C.star_path(c, sx, sy, r, r * 0.45,
                                                                        round_r=1.5),
                        (255, 214, 60), outline=(190, 130, 20), shade=False, light=False,
                        width=1.6)


# The game's question for the lower half: (cloud text, answers, right answer).
GAME_VIEW = {
    1: (None, (2, 3, 4), 3),       # counting has no sum: the cloud asks "how many"
    2: ("2 + 3 =", (4, 5, 6), 5),
    3: ("10 + 4 =", (13, 14, 16), 14),
    4: ("5 - 2 =", (2, 3, 4), 3),
    5: ("15 - 6 =", (8, 9, 11), 9),
    6: ("6 - 2 =", (3, 4, 5), 4),
    7: ("7 + 3 - 2 =", (6, 8, 9), 8),
    8: ("50 + 40 =", (80, 90, 100), 90),
}


def instructions(ctx, w, h, level):
    colour = style.LEVEL_COLOUR[level]
    shared, _ = C.words()
    entry = shared["pictures"]["instructions"][str(level)]
    task = C.voice_text(entry["voice"])
    example = entry["example"]
    pics_panels.card(ctx, w, h, frame=colour)
    # narrow enough that the next button, which some screens put over the
    # picture's top right, leaves the title whole
    pics_panels.ribbon(ctx, w / 2 - 105, w / 2 + 105, 22, 70,
                       C.label("levelTitle").format(n=level), colour=colour,
                       what="instructions title")
    # the task: the voice-over's words, split after the first sentence when it has two
    # (Chinese writes no space after its full-width signs.)
    parts = [p for p in re.split(r"(?<=[!?.])\s+|(?<=[\uff01\uff1f\u3002])\s*", task, maxsplit=1) if p]
    C.paragraph_words(ctx, parts, 44, w - 100, 44, 104, w - 88, 112, 46, INK, leading=1.05,
                      what="level %d task" % level)
    # worked example on a white plate
    two_rows = "  " in example.strip()
    view_h = 225 if two_rows else 250
    plate_top, plate_bottom = 226, h - view_h - 50
    ctx.new_path()
    C.rounded_rect(ctx, 40, plate_top, w - 80, plate_bottom - plate_top, 30)
    C.rgb(ctx, (255, 255, 255), 0.85)
    ctx.fill_preserve()
    C.rgb(ctx, style.lighter(colour, 0.45))
    ctx.set_line_width(C.OUT)
    ctx.stroke()
    inner = (56, plate_top + 12, w - 112, plate_bottom - plate_top - 24)
    what = "level %d example" % level
    m = re.match(r"count .*?: (\d+)$", example)
    if m:
        counting_row(ctx, level, int(m.group(1)), *inner, what=what)
    else:
        sums = [s for s in re.split(r"\s{2,}", example.strip()) if s]
        each = inner[3] / len(sums)
        for i, s in enumerate(sums):
            tokens = parse_example(s)
            if not any(t.isdigit() for t in tokens) or tokens[-2:-1] != ["="]:
                raise SystemExit("art_ui: level %d example %r is neither 'count ...: n' nor a "
                                 "sum like '2 + 3 = 5'" % (level, s))
            # tens and tens: crates of ten fruit are counted instead of single fruit
            tens = all(int(t) % 10 == 0 for t in tokens if t.isdigit())
            sum_row(ctx, level, tokens, inner[0], inner[1] + i * each, inner[2], each, what,
                    tens=tens)
    # the same kind of question as the game asks it
    q, answers, right = GAME_VIEW[level]
    q = q or C.label("howMany")
    game_view(ctx, level, q, answers, right, 60, h - view_h - 40, w - 120, view_h,
              what="level %d view" % level)


def catalog():
    return [dict(path="images/levels/level%d/instructions.png" % n, w=w, h=h,
                 draw=instructions, kw=dict(level=n), optimise=True, words=True)
            for n, (w, h) in SIZES.items()]
