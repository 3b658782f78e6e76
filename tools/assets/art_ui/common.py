"""Drawing helpers of the interface pictures (words, buttons, panels, icons).

Everything is drawn in 1x units; `render` scales the cairo context so that one drawing
function makes both the 1x and the @2x picture.
"""
import fcntl
import functools
import json
import math
import os
import subprocess
import sys

import cairo

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(os.path.dirname(TOOLS))
ASSETS = os.path.join(ROOT, "assets")

sys.path.insert(0, TOOLS)
import style  # noqa: E402  (shared palette, one folder up)
from cairo_basics import ellipse, render_with, rgb, soft_spot  # noqa: E402,F401  (shared helpers)

OUT = style.OUTLINE_1X
FACE = "Comic Neue"           # the game's "Chalkboard" face (assets/fonts/ComicNeue-Bold.otf)
FACE_FILE = "ComicNeue-Bold.otf"
MIN_TEXT = 28                 # smallest word size in a picture, 1x pixels


def log(msg):
    print("art_ui: " + msg, file=sys.stderr)


def check_face():
    """Cairo picks faces through fontconfig, which silently substitutes a missing face;
    make sure the words really come out in the bundled font."""
    try:
        got = subprocess.run(["fc-match", "-f", "%{file}", FACE + ":bold"],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("art_ui: cannot ask fontconfig for %s: %s" % (FACE, e))
    if os.path.basename(got) != FACE_FILE:
        raise SystemExit("art_ui: %s Bold is not installed (fontconfig gives %r); "
                         "apt-get install fonts-comic-neue" % (FACE, got))


# ---------------------------------------------------------------- words

_WORDS = None


def words():
    """The shared words table (voice texts) and this generator's own labels."""
    global _WORDS
    if _WORDS is None:
        with open(os.path.join(TOOLS, "words.json"), encoding="utf-8") as f:
            shared = json.load(f)
        with open(os.path.join(HERE, "labels.json"), encoding="utf-8") as f:
            own = json.load(f)
        _WORDS = (shared, own)
    return _WORDS


def voice_text(key):
    shared, _ = words()
    try:
        return shared["voice"][key]["text"]
    except KeyError:
        raise SystemExit("art_ui: words.json has no voice text %r" % key)


def label(key):
    _, own = words()
    try:
        return own["labels"][key]
    except KeyError:
        raise SystemExit("art_ui: labels.json has no label %r" % key)


# ---------------------------------------------------------------- surfaces

def new_surface(w, h, scale):
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, int(round(w * scale)), int(round(h * scale)))
    ctx = cairo.Context(surf)
    ctx.scale(scale, scale)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    fo = cairo.FontOptions()
    fo.set_antialias(cairo.ANTIALIAS_GRAY)
    fo.set_hint_style(cairo.HINT_STYLE_NONE)
    fo.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(fo)
    return surf, ctx


render = functools.partial(render_with, new_surface)



# ---------------------------------------------------------------- paths

def rounded_rect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()



def star_path(ctx, cx, cy, r_out, r_in, points=5, rot=-math.pi / 2, round_r=None):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + math.pi * i / points
        pts.append((cx + math.cos(a) * r, cy + math.sin(a) * r))
    rounded_polygon(ctx, pts, round_r if round_r is not None else r_out * 0.12)


def rounded_polygon(ctx, pts, r):
    """Closed polygon whose corners are rounded with radius r (friendly shapes)."""
    n = len(pts)
    ctx.new_sub_path()
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        v1 = (p0[0] - p1[0], p0[1] - p1[1])
        v2 = (p2[0] - p1[0], p2[1] - p1[1])
        l1, l2 = math.hypot(*v1), math.hypot(*v2)
        rr = min(r, l1 / 2, l2 / 2)
        a = (p1[0] + v1[0] / l1 * rr, p1[1] + v1[1] / l1 * rr)
        b = (p1[0] + v2[0] / l2 * rr, p1[1] + v2[1] / l2 * rr)
        if i == 0:
            ctx.move_to(*a)
        else:
            ctx.line_to(*a)
        ctx.curve_to(p1[0], p1[1], p1[0], p1[1], b[0], b[1])
    ctx.close_path()


# ---------------------------------------------------------------- painting


def paint(ctx, path, fill, outline=None, width=OUT, shade=True, light=True, light_alpha=0.55):
    """House style: flat fill, one soft shade (bottom), one soft highlight (top-left),
    a rounded outline in a darker tone of the fill."""
    ctx.new_path()
    path(ctx)
    x0, y0, x1, y1 = ctx.path_extents()
    cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    rgb(ctx, fill)
    ctx.fill_preserve()
    ctx.save()
    ctx.clip()
    if shade:
        ctx.new_path()
        ctx.rectangle(x0 - 10, y0 - 10, (x1 - x0) + 20, (y1 - y0) + 20)
        ctx.save()
        ctx.translate(-rx * 0.10, -ry * 0.16)
        path(ctx)
        ctx.restore()
        ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
        rgb(ctx, style.darker(fill, 0.8), 0.55)
        ctx.fill()
        ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    if light:
        soft_spot(ctx, cx - rx * 0.38, cy - ry * 0.45, rx * 0.34, ry * 0.24,
                  style.lighter(fill, 0.65), light_alpha)
    ctx.restore()
    if outline is not False:
        ctx.new_path()
        path(ctx)
        rgb(ctx, outline or style.darker(fill))
        ctx.set_line_width(width)
        ctx.stroke()


def drop_shadow(ctx, path, dy=3, alpha=0.22, colour=(40, 30, 20)):
    ctx.save()
    ctx.translate(0, dy)
    ctx.new_path()
    path(ctx)
    rgb(ctx, colour, alpha)
    ctx.fill()
    ctx.restore()


# ---------------------------------------------------------------- text

def set_face(ctx, size, face=FACE):
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_font_size(size)


def text_box(ctx, text, size, face=FACE):
    """(ink width, ascent-to-baseline, descent) of text at size; layout uses font metrics
    so that lines with and without descenders sit alike."""
    set_face(ctx, size, face)
    fe = ctx.font_extents()
    xb, yb, w, h, xa, ya = ctx.text_extents(text)
    return w, xb, fe[0], fe[1]


def fit_size(ctx, lines, max_w, max_h, start, minimum=MIN_TEXT, leading=1.0, face=FACE, what=""):
    """Largest size <= start at which all lines fit in max_w x max_h."""
    size = start
    while size >= minimum:
        set_face(ctx, size, face)
        fe = ctx.font_extents()
        widest = max(ctx.text_extents(t)[2] for t in lines)
        line_h = (fe[0] + fe[1]) * 0.86
        total = line_h * len(lines) + line_h * (leading - 1) * (len(lines) - 1)
        if widest <= max_w and total <= max_h:
            return size
        size -= 0.5
    raise SystemExit("art_ui: words %r do not fit %dx%d at %d px (%s)"
                     % (lines, max_w, max_h, minimum, what))


def text_path_centered(ctx, text, cx, baseline, size, face=FACE):
    set_face(ctx, size, face)
    xb, yb, w, h, xa, ya = ctx.text_extents(text)
    ctx.move_to(cx - w / 2 - xb, baseline)
    ctx.text_path(text)


def text_path_left(ctx, text, x, baseline, size, face=FACE):
    set_face(ctx, size, face)
    xb = ctx.text_extents(text)[0]
    ctx.move_to(x - xb, baseline)
    ctx.text_path(text)


def plain_text(ctx, lines, cx, cy, size, colour, leading=1.0, face=FACE):
    set_face(ctx, size, face)
    fe = ctx.font_extents()
    line_h = (fe[0] + fe[1]) * 0.86 * leading
    cap = fe[0] * 0.72
    first_base = cy - (line_h * (len(lines) - 1)) / 2 + cap / 2
    ctx.new_path()
    for i, t in enumerate(lines):
        text_path_centered(ctx, t, cx, first_base + i * line_h, size, face)
    rgb(ctx, colour)
    ctx.fill()


def wrap(ctx, text, size, max_w, face=FACE):
    """Greedy word wrap at the given size."""
    set_face(ctx, size, face)
    out, cur = [], ""
    for word in text.split():
        cand = (cur + " " + word).strip()
        if cur and ctx.text_extents(cand)[2] > max_w:
            out.append(cur)
            cur = word
        else:
            cur = cand
    if cur:
        out.append(cur)
    return out


# ---------------------------------------------------------------- output

def write_pair(draw, rel, w, h, optimise=False, **kw):
    """Render the picture at 1x and 2x and write <name>.png and <name>@2x.png."""
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    base, ext = os.path.splitext(path)
    outs = []
    for scale, name in ((1, path), (2, base + "@2x" + ext)):
        surf = render(draw, w, h, scale, **kw)
        assert surf.get_width() == w * scale and surf.get_height() == h * scale
        surf.write_to_png(name)
        outs.append(name)
    if optimise:
        optipng(outs)
    return outs


def optipng(files):
    try:
        subprocess.run(["optipng", "-quiet", "-o2"] + list(files), check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        log("optipng skipped (%s); pictures stay larger but correct" % e)


def update_manifest(sections):
    """Replace this generator's sections of assets/manifest.json, leaving the others'
    sections alone; other generators write the same file, hence the lock."""
    man = os.path.join(ASSETS, "manifest.json")
    lock = os.path.join(ASSETS, ".manifest.lock")
    with open(lock, "a+") as lf:
        fcntl.flock(lf, fcntl.LOCK_EX)
        try:
            data = {}
            if os.path.exists(man):
                try:
                    with open(man, encoding="utf-8") as f:
                        data = json.load(f)
                except (OSError, ValueError) as e:
                    # Never drop the other generators' sections silently.
                    raise SystemExit("art_ui: manifest.json unreadable (%s); fix it first" % e)
            data.update(sections)
            tmp = man + ".tmp.art_ui"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(data, f, indent=2)
                f.write("\n")
            os.replace(tmp, man)
        finally:
            fcntl.flock(lf, fcntl.LOCK_UN)


# ---------------------------------------------------------------- fitted words

def lines_path(ctx, lines, size, leading=1.0, face=FACE, ox=0.0, oy=0.0):
    """Path of centred lines, first baseline at oy, centred on ox."""
    set_face(ctx, size, face)
    fe = ctx.font_extents()
    line_h = fe[0] * 1.08 * leading
    for i, t in enumerate(lines):
        text_path_centered(ctx, t, ox, oy + i * line_h, size, face)


def ink_box(ctx, lines, size, leading=1.0, face=FACE):
    ctx.save()
    ctx.new_path()
    lines_path(ctx, lines, size, leading, face)
    box = ctx.path_extents()
    ctx.new_path()
    ctx.restore()
    return box


def sticker_metrics(size):
    border_w = max(3.0, size * 0.13)
    margin = border_w + OUT + 0.8
    shadow = max(1.5, size * 0.05)
    return border_w, margin, shadow


def fit_words(ctx, lines, x, y, w, h, max_size, leading=1.0, face=FACE, what="",
              minimum=MIN_TEXT, sticker=True):
    """Largest size <= max_size at which the lines (with their sticker border) fit the box;
    returns (size, dx, dy) where dx, dy move the path of lines_path into the box centre."""
    size = max_size
    while size >= minimum:
        border_w, margin, shadow = sticker_metrics(size) if sticker else (0, 0.5, 0)
        x0, y0, x1, y1 = ink_box(ctx, lines, size, leading, face)
        if (x1 - x0) + 2 * margin <= w and (y1 - y0) + 2 * margin + shadow <= h:
            dx = x + w / 2 - (x0 + x1) / 2
            dy = y + (h - shadow) / 2 - (y0 + y1) / 2
            return size, dx, dy
        size -= 0.5
    raise SystemExit("art_ui: words %r do not fit %gx%g at %d px (%s)"
                     % (lines, w, h, minimum, what))


def dilate(ctx, path, radius, colour, alpha=1.0):
    """Fill the shape grown by radius. Cairo's stroker leaves small holes in very wide
    strokes round tight letter corners, so the border is the union of shifted copies."""
    ctx.save()
    ctx.push_group()
    rgb(ctx, colour)
    offsets = [(0.0, 0.0)]
    for frac, n in ((1.0, 36), (0.7, 24), (0.4, 14), (0.15, 6)):
        r = radius * frac
        offsets += [(r * math.cos(2 * math.pi * k / n), r * math.sin(2 * math.pi * k / n))
                    for k in range(n)]
    for dx, dy in offsets:
        ctx.save()
        ctx.translate(dx, dy)
        ctx.new_path()
        path(ctx)
        ctx.restore()
        ctx.fill()
    ctx.pop_group_to_source()
    ctx.paint_with_alpha(alpha)
    ctx.restore()


def words_in_box(ctx, lines, x, y, w, h, max_size, fill, rim=None, border=(255, 255, 255),
                 leading=1.0, gradient=None, face=FACE, what="", shadow=True):
    """Sticker words (fill, white border, darker rim, soft shadow) fitted into a box."""
    size, dx, dy = fit_words(ctx, lines, x, y, w, h, max_size, leading, face, what)
    border_w, margin, sh = sticker_metrics(size)
    rim = rim or style.darker(fill, 0.55)

    def path(c):
        lines_path(c, lines, size, leading, face, dx, dy)

    if shadow:
        ctx.save()
        ctx.translate(0, sh)
        dilate(ctx, path, border_w + OUT, (40, 30, 20), 0.22)
        ctx.restore()
    dilate(ctx, path, border_w + OUT, rim)
    dilate(ctx, path, border_w, border)
    ctx.new_path()
    path(ctx)
    if gradient:
        x0, y0, x1, y1 = ctx.path_extents()
        pat = cairo.LinearGradient(0, y0, 0, y1)
        for off, col in gradient:
            pat.add_color_stop_rgb(off, *[v / 255.0 for v in col])
        ctx.set_source(pat)
    else:
        rgb(ctx, fill)
    ctx.fill()
    return size


def flat_words(ctx, lines, x, y, w, h, max_size, colour, leading=1.0, face=FACE, what="",
               outline=None, outline_w=OUT):
    """Words without the white border (on a calm plate), optionally with a thin outline."""
    size, dx, dy = fit_words(ctx, lines, x, y, w, h, max_size, leading, face, what,
                             sticker=False)
    def path(c):
        lines_path(c, lines, size, leading, face, dx, dy)
    if outline:
        dilate(ctx, path, outline_w, outline)
    ctx.new_path()
    path(ctx)
    rgb(ctx, colour)
    ctx.fill()
    return size


def balanced_wrap(ctx, text, size, max_w, face=FACE):
    """Fewest lines that fit max_w, with the break points chosen so the lines are as even
    as possible (no single word left alone on a last line)."""
    import itertools
    set_face(ctx, size, face)
    words_ = text.split()
    width = lambda ws: ctx.text_extents(" ".join(ws))[2]  # noqa: E731
    n = len(words_)
    for k in range(1, n + 1):
        best = None
        for cuts in itertools.combinations(range(1, n), k - 1):
            bounds = (0,) + cuts + (n,)
            lines = [words_[a:b] for a, b in zip(bounds, bounds[1:])]
            widest = max(width(ln) for ln in lines)
            if widest <= max_w and (best is None or widest < best[0]):
                best = (widest, [" ".join(ln) for ln in lines])
        if best:
            return best[1]
    return [text]
