"""Drawing helpers of the interface pictures (words, buttons, panels, icons).

Everything is drawn in 1x units; `render` scales the cairo context so that one drawing
function makes both the 1x and the @2x picture.
"""
import fcntl
import functools
import json
import math
import os
import re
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
BRAND_FACE = "Comic Neue"     # the brand title "Tallyfruit" keeps its letters in every language
FACE = BRAND_FACE             # the words' face: the "Chalkboard" entry of the language's fonts.json
FACE_FILE = "ComicNeue-Bold.otf"
FACE_BOLD = True              # whether FACE_FILE is the bold of its family (from its weight class)
MIN_TEXT = 28                 # smallest word size in a picture, 1x pixels

LANG = None                   # None: English; else the code of the language being drawn
SHAPED = False                # the language's words are laid out by Pango (HarfBuzz): Arabic
                              # joining and right to left, Devanagari conjuncts, Chinese
CJK = False                   # lines may break between any two characters
_LANG_DOC = None              # that language's tools/assets/lang/<code>.json


class WordsMissing(Exception):
    """A picture's words are not in the language's file: that picture is left out."""


class DoesNotFit(Exception):
    """Words that fit their box at no readable size, however they are wrapped."""


def log(msg):
    print("art_ui: " + msg, file=sys.stderr)


def face_of(face):
    return FACE if face is None else face


_CAPS = {}


def font_file(face_file, code=None):
    """A font file as the game finds it: assets/lang/<code>/fonts/<file> first (a language's
    own subset), then assets/fonts/<file>."""
    code = code or LANG_PENDING or LANG
    own = os.path.join(ASSETS, "lang", code, "fonts", face_file) if code else None
    return own if own and os.path.exists(own) else os.path.join(ASSETS, "fonts", face_file)


def _cap_height(face_file):
    if face_file not in _CAPS:
        from fontTools.ttLib import TTFont
        font = TTFont(font_file(face_file), lazy=True)
        _CAPS[face_file] = font["OS/2"].sCapHeight / font["head"].unitsPerEm
    return _CAPS[face_file]


def size_ratio(face=None):
    """Sizes are chosen for Comic Neue: another face is set at the size that gives its
    capitals the same height (so the smallest readable size and the largest sizes mean the
    same letters in every language)."""
    face = face_of(face)
    if face == BRAND_FACE:
        return 1.0
    return _cap_height("ComicNeue-Bold.otf") / _cap_height(FACE_FILE)


def line_step(ctx, size, face=None):
    """Baseline to baseline of lines set at size: Comic Neue's ascent (x 1.08) for it, the
    same distance measured in capitals for another face (whose ascent may be far taller)."""
    if face_of(face) == BRAND_FACE:
        return ctx.font_extents()[0] * 1.08
    if _shaped(face):
        # A script's own letters: from the highest to the lowest reach of its letters (Arabic
        # vowel marks stand above and below the line), a little closer than that.
        above, below = line_metrics(ctx, size, face)
        return (above + below) * SCRIPT_LEADING.get(_LANG_DOC.get("script"), 1.0)
    return size / size_ratio(face) * 0.9 * 1.08


SCRIPT_LEADING = {"Arab": 0.92, "Deva": 0.95, "Hani": 1.15}


def fonts_table(code=None):
    """The face table the game uses for a language: assets/lang/<code>/fonts/fonts.json when
    the language has one, else assets/fonts/fonts.json."""
    for path in ([os.path.join(ASSETS, "lang", code, "fonts", "fonts.json")] if code else []) + \
            [os.path.join(ASSETS, "fonts", "fonts.json")]:
        if os.path.exists(path):
            try:
                with open(path, encoding="utf-8") as f:
                    table = json.load(f)
            except (OSError, ValueError) as e:
                raise SystemExit("art_ui: %s unreadable (%s)" % (path, e))
            if not isinstance(table, dict) or not isinstance(table.get("Chalkboard"), str):
                raise SystemExit("art_ui: %s names no \"Chalkboard\" font" % path)
            return table
    raise SystemExit("art_ui: assets/fonts/fonts.json missing")


def _family(path):
    from fontTools.ttLib import TTFont
    names = TTFont(path, lazy=True)["name"]
    for nid in (16, 1):
        rec = names.getName(nid, 3, 1) or names.getName(nid, 1, 0)
        if rec:
            return rec.toUnicode()
    raise SystemExit("art_ui: %s has no family name" % path)


def _same_bytes(a, b):
    import hashlib
    digest = lambda p: hashlib.sha256(open(p, "rb").read()).hexdigest()  # noqa: E731
    return digest(a) == digest(b)


def is_bold(face_file):
    """Whether a bundled font file is a bold (weight class 600 or more) or a lighter face."""
    from fontTools.ttLib import TTFont
    return TTFont(font_file(face_file), lazy=True)["OS/2"].usWeightClass >= 600


def check_face(face=None, face_file=None):
    """Cairo picks faces through fontconfig, which silently substitutes a missing face;
    make sure the words really come out in the bundled font."""
    face, face_file = face or FACE, face_file or FACE_FILE
    bundled = font_file(face_file)
    try:
        got = subprocess.run(["fc-match", "-f", "%{file}",
                              face + (":bold" if is_bold(face_file) else ":regular")],
                             capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit("art_ui: cannot ask fontconfig for %s: %s" % (face, e))
    # A language's subset (tools/assets/lang/fonts.py) is drawn from the Debian font it was
    # cut from: the same glyphs, and fontconfig knows that file.
    source = subset_source(face_file)
    if source and got == source:
        return
    if not got or not os.path.exists(got) or not _same_bytes(got, bundled):
        raise SystemExit("art_ui: %s is not installed as bundled in assets/fonts/%s "
                         "(fontconfig gives %r); install its Debian package (fonts-comic-neue, "
                         "fonts-sil-andika)" % (face, face_file, got))


def subset_source(face_file):
    """The Debian font a language's subset was cut from (None for a face copied whole)."""
    if not LANG_PENDING and not LANG:
        return None
    if os.path.join(TOOLS, "lang") not in sys.path:
        sys.path.insert(0, os.path.join(TOOLS, "lang"))
    import fonts as lang_fonts
    face = lang_fonts.FACES.get(LANG_PENDING or LANG)
    return face["source"] if face and face["file"] == face_file else None


LANG_PENDING = None           # the language set_language() is checking, before LANG is set


def missing_glyphs(face_file, texts):
    """Characters of texts that the bundled font file has no glyph for."""
    from fontTools.ttLib import TTFont
    cmap = TTFont(font_file(face_file), lazy=True).getBestCmap()
    return sorted({ch for t in texts for ch in t if ch not in "\n" and ord(ch) not in cmap})


def set_language(code):
    """Draw the words of `code` (tools/assets/lang/<code>.json) in the face its fonts.json
    gives the game's "Chalkboard"; None goes back to English. Fails when the face lacks a
    letter of any of the language's words."""
    global LANG, _LANG_DOC, FACE, FACE_FILE, FACE_BOLD, SHAPED, CJK
    if code is None:
        LANG, _LANG_DOC, FACE, FACE_FILE = None, None, BRAND_FACE, "ComicNeue-Bold.otf"
        FACE_BOLD, SHAPED, CJK = True, False, False
        return
    src = os.path.join(TOOLS, "lang", code + ".json")
    try:
        with open(src, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        raise SystemExit("art_ui: %s unreadable (%s)" % (src, e))
    for table in ("voice", "labels"):
        if not isinstance(doc.get(table), dict):
            raise SystemExit("art_ui: %s has no %r table" % (src, table))
    face_file = fonts_table(code)["Chalkboard"]
    global LANG_PENDING
    LANG_PENDING = code
    try:
        face = _family(font_file(face_file, code))
        check_face(face, face_file)
    finally:
        LANG_PENDING = None
    texts = [t for table in ("voice", "labels") for t in doc[table].values()
             if isinstance(t, str)] + ["0123456789+-="]
    LANG = code
    try:
        # A script of its own takes Latin letters and ASCII signs from other faces (the game
        # falls back letter by letter, Pango too): its own face must have the rest.
        own = [re.sub(r"[\x00-\xbf]", "", t) for t in texts] if doc.get("script") else texts
        lacking = missing_glyphs(face_file, own)
    finally:
        LANG = None
    if lacking:
        raise SystemExit("art_ui: %s: %s has no glyph for %s; give the language a face that "
                         "has them in assets/lang/%s/fonts/fonts.json"
                         % (code, face_file, " ".join("%r (U+%04X)" % (c, ord(c)) for c in lacking),
                            code))
    brand = missing_glyphs("ComicNeue-Bold.otf", [label("title")])
    if brand:
        raise SystemExit("art_ui: the brand title has letters Comic Neue lacks: %r" % brand)
    LANG, _LANG_DOC, FACE, FACE_FILE = code, doc, face, face_file
    FACE_BOLD = is_bold(face_file)
    SHAPED = doc.get("script") not in (None, "Latn", "Cyrl")
    CJK = doc.get("script") == "Hani"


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


KEYS_READ = {}                # "voice/<key>" or "labels/<key>" -> the words a picture drew
                              # (the brand title aside)


def _translated(table, key):
    text = _LANG_DOC[table].get(key)
    if not isinstance(text, str) or not text.strip():
        raise WordsMissing("%s has no %s %r" % (LANG + ".json", table, key))
    return text


def voice_text(key):
    shared, _ = words()
    if key not in shared["voice"]:
        raise SystemExit("art_ui: words.json has no voice text %r" % key)
    text = _translated("voice", key) if LANG else shared["voice"][key]["text"]
    KEYS_READ["voice/" + key] = text
    return text


def peek_voice_text(key):
    """voice_text without noting the key as drawn (for measuring another picture's words)."""
    shared, _ = words()
    if key not in shared["voice"]:
        raise SystemExit("art_ui: words.json has no voice text %r" % key)
    return _translated("voice", key) if LANG else shared["voice"][key]["text"]


def label(key):
    _, own = words()
    if key not in own["labels"]:
        raise SystemExit("art_ui: labels.json has no label %r" % key)
    if key == "title":
        return own["labels"][key]     # the brand stays as it is
    text = _translated("labels", key) if LANG else own["labels"][key]
    KEYS_READ["labels/" + key] = text
    return text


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

_CUR = {}                     # the face and size set_face() chose last, for shaped text


def _layout(ctx, text):
    """A Pango layout of text in the current face and size, unhinted like cairo's own
    text: its extents are in the context's user units."""
    import gi
    gi.require_version("Pango", "1.0")
    gi.require_version("PangoCairo", "1.0")
    from gi.repository import Pango, PangoCairo
    layout = PangoCairo.create_layout(ctx)
    opts = cairo.FontOptions()
    opts.set_hint_metrics(cairo.HINT_METRICS_OFF)
    opts.set_hint_style(cairo.HINT_STYLE_NONE)
    PangoCairo.context_set_font_options(layout.get_context(), opts)
    layout.context_changed()
    # Latin letters and ASCII digits the script's face lacks come from the brand face, as
    # in the English pictures.
    desc = Pango.FontDescription.from_string(_CUR["face"] + ", " + BRAND_FACE)
    desc.set_weight(Pango.Weight.BOLD if _CUR["bold"] else Pango.Weight.NORMAL)
    desc.set_absolute_size(_CUR["size"] * Pango.SCALE)
    layout.set_font_description(desc)
    if _LANG_DOC and _LANG_DOC.get("dir") == "rtl":
        # Right to left throughout, a sum of digits alone too: "٦ - ٢ =" reads from the right.
        layout.set_auto_dir(False)
        layout.get_context().set_base_dir(Pango.Direction.RTL)
        layout.context_changed()
    layout.set_text(native_digits(text), -1)
    return layout


NATIVE_DIGITS = {"arab": "\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"}


def right_to_left():
    """Whether the language is written right to left ("dir" of its file)."""
    return bool(_LANG_DOC) and _LANG_DOC.get("dir") == "rtl"


def sum_right_to_left():
    """Whether the language writes a sum from the right ("sumDir" of its file, else its
    "dir"): the worked examples are laid out mirrored, the fruits themselves not."""
    if not _LANG_DOC:
        return False
    return _LANG_DOC.get("sumDir", _LANG_DOC.get("dir")) == "rtl"


def native_digits(text):
    """Text with its ASCII digits in the digits the language writes ("digits" of its file,
    CLDR's default numbering system: Arabic-Indic for Arabic), as the game draws them."""
    table = NATIVE_DIGITS.get(_LANG_DOC.get("digits")) if _LANG_DOC else None
    return text.translate({ord("0") + i: d for i, d in enumerate(table)}) if table else text


def _shaped(face):
    return SHAPED and face_of(face) == FACE


def extents(ctx, text):
    """ctx.text_extents(text) in the face set_face() chose: (x bearing, y bearing, width,
    height, x advance, y advance); shaped by Pango for a language that needs it."""
    if not _CUR.get("shaped"):
        return ctx.text_extents(text)
    key = (LANG, _CUR["face"], _CUR["bold"], _CUR["size"], tuple(ctx.get_matrix()), text)
    if key not in _SHAPED_AT:
        from gi.repository import Pango, PangoCairo
        # The ink of the outlines themselves (Pango's ink rectangle may leave out a vowel
        # mark placed by the font's positioning), measured on the path in an unbounded
        # context: Pango leaves out of a path the glyphs that fall outside the surface.
        m = measuring(ctx)
        layout = _layout(m, text)
        _, logical = layout.get_extents()
        m.move_to(0, -layout.get_baseline() / Pango.SCALE)
        PangoCairo.layout_path(m, layout)
        x0, y0, x1, y1 = m.path_extents()
        _SHAPED_AT[key] = (x0, y0, x1 - x0, y1 - y0, logical.width / Pango.SCALE, 0.0)
    return _SHAPED_AT[key]


def measuring(ctx):
    """A context on an unbounded surface with ctx's transformation and face, for measuring
    paths whatever part of the picture (or outside it) they fall on."""
    m = cairo.Context(cairo.RecordingSurface(cairo.CONTENT_ALPHA, None))
    m.set_matrix(ctx.get_matrix())
    m.set_font_face(ctx.get_font_face())
    m.set_font_matrix(ctx.get_font_matrix())
    return m


_SHAPED_AT = {}


def text_path(ctx, text):
    """ctx.text_path(text) at the current point (the baseline's left end), shaped when the
    language needs it."""
    if not _CUR.get("shaped"):
        ctx.text_path(text)
        return
    from gi.repository import Pango, PangoCairo
    layout = _layout(ctx, text)
    x, y = ctx.get_current_point()
    ctx.move_to(x, y - layout.get_baseline() / Pango.SCALE)
    PangoCairo.layout_path(ctx, layout)


def units(text):
    """The pieces a line may break between: words, or for Chinese characters, with a
    closing sign kept on the line before it and an opening one on the line after it."""
    if not CJK:
        return text.split()
    out = []
    for tok in re.findall(r"[A-Za-z0-9{}%+\-=]+\s*|\S\s*", text.strip()):
        if out and tok[0] in "\uff0c\u3002\uff01\uff1f\uff1a\uff1b\u3001\uff09\u201d\u300b" + ",.!?:;)":
            out[-1] += tok
        elif out and out[-1].rstrip()[-1:] in "\uff08\u201c\u300a(":
            out[-1] += tok
        else:
            out.append(tok)
    return [u for u in out if u.strip()]


def join(parts):
    return "".join(parts).strip() if CJK else " ".join(parts)


def set_face(ctx, size, face=None):
    face = face_of(face)
    # The language's face in the weight of its file (a regular where the bold is too heavy
    # beside Comic Neue Bold); every other face in bold.
    weight = cairo.FONT_WEIGHT_NORMAL if face == FACE and not FACE_BOLD else cairo.FONT_WEIGHT_BOLD
    ctx.select_font_face(face, cairo.FONT_SLANT_NORMAL, weight)
    ctx.set_font_size(size)
    _CUR.update(face=face, size=size, bold=weight == cairo.FONT_WEIGHT_BOLD, shaped=_shaped(face))


def text_box(ctx, text, size, face=None):
    """(ink width, ascent-to-baseline, descent) of text at size; layout uses font metrics
    so that lines with and without descenders sit alike."""
    set_face(ctx, size, face)
    fe = ctx.font_extents()
    xb, yb, w, h, xa, ya = extents(ctx, text)
    return w, xb, fe[0], fe[1]


def fit_size(ctx, lines, max_w, max_h, start, minimum=MIN_TEXT, leading=1.0, face=None, what=""):
    """Largest size <= start at which all lines fit in max_w x max_h."""
    size = start
    while size >= minimum:
        set_face(ctx, size, face)
        fe = ctx.font_extents()
        widest = max(extents(ctx, t)[2] for t in lines)
        line_h = (fe[0] + fe[1]) * 0.86
        total = line_h * len(lines) + line_h * (leading - 1) * (len(lines) - 1)
        if widest <= max_w and total <= max_h:
            return size
        size -= 0.5
    raise SystemExit("art_ui: words %r do not fit %dx%d at %d px (%s)"
                     % (lines, max_w, max_h, minimum, what))


def text_path_centered(ctx, text, cx, baseline, size, face=None):
    set_face(ctx, size, face)
    xb, yb, w, h, xa, ya = extents(ctx, text)
    ctx.move_to(cx - w / 2 - xb, baseline)
    text_path(ctx, text)


def text_path_left(ctx, text, x, baseline, size, face=None):
    set_face(ctx, size, face)
    xb = extents(ctx, text)[0]
    ctx.move_to(x - xb, baseline)
    text_path(ctx, text)


def plain_text(ctx, lines, cx, cy, size, colour, leading=1.0, face=None, box=None):
    """Lines centred on (cx, cy) as they are; `box` (x, y, w, h), the room they stand in,
    goes into the picture's "fit" records."""
    set_face(ctx, size, face)
    fe = ctx.font_extents()
    line_h = (fe[0] + fe[1]) * 0.86 * leading
    # capitals' height: from the ascent for Comic Neue, from the font itself for another face
    cap = fe[0] * 0.72 if face_of(face) == BRAND_FACE else size * _cap_height(FACE_FILE) * 0.967
    first_base = cy - (line_h * (len(lines) - 1)) / 2 + cap / 2
    ctx.new_path()
    for i, t in enumerate(lines):
        text_path_centered(ctx, t, cx, first_base + i * line_h, size, face)
    if box:
        record_fit(box, ctx.path_extents())
    rgb(ctx, colour)
    ctx.fill()


def wrap(ctx, text, size, max_w, face=None):
    """Greedy word wrap at the given size."""
    set_face(ctx, size, face)
    out, cur = [], ""
    for word in units(text):
        cand = join([cur, word]).strip() if cur else word
        if cur and extents(ctx, cand)[2] > max_w:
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
    fits = None
    for scale, name in ((1, path), (2, base + "@2x" + ext)):
        del FITS[:]
        surf = render(draw, w, h, scale, **kw)
        assert surf.get_width() == w * scale and surf.get_height() == h * scale
        fits = fits if fits is not None else list(FITS)
        surf.write_to_png(name)
        outs.append(name)
    if LANG:
        palette(outs)
    if optimise:
        optipng(outs)
    return outs, fits


def optipng(files):
    try:
        subprocess.run(["optipng", "-quiet", "-o2"] + list(files), check=True)
    except (OSError, subprocess.CalledProcessError) as e:
        log("optipng skipped (%s); pictures stay larger but correct" % e)


_PNGQUANT_WARNED = []


def palette(files):
    """A language's pictures go to 256 colours (pngquant, quality 80 at least) before optipng:
    each language carries its own copy of every picture with words, and this keeps one
    language's set near a third of the size, with no change the eye sees in these drawings.
    A picture pngquant cannot keep at that quality stays as it was."""
    for name in files:
        try:
            r = subprocess.run(["pngquant", "--quality", "80-98", "--speed", "1", "--strip",
                                "--force", "--output", name, name], capture_output=True)
        except OSError as e:
            if not _PNGQUANT_WARNED:
                _PNGQUANT_WARNED.append(1)
                log("pngquant missing (%s; apt-get install pngquant): pictures stay larger" % e)
            return
        if r.returncode not in (0, 98, 99):
            log("pngquant failed on %s (%d): kept as drawn" % (name, r.returncode))


def compact_fits(text):
    """One line to each "fit" record of indented JSON: {"box": [...], "ink": [...]}."""
    text = re.sub(r'"(box|ink)": \[\s*([^\]]*?)\s*\]',
                  lambda m: '"%s": [%s]' % (m.group(1), ", ".join(re.split(r",\s*", m.group(2)))),
                  text)
    def one_line(m):
        inner = re.sub(r"\s*\n\s*", " ", m.group(1)).strip()
        return "{%s}" % inner.replace("[ ", "[").replace(" ]", "]")
    return re.sub(r'\{([^{}]*?"box": [^{}]*?)\}', one_line, text)


def update_manifest(sections, manifest=None):
    """Replace this generator's sections of assets/manifest.json (or of a language's
    manifest), leaving the others' sections alone; other generators write the same file,
    hence the lock beside it."""
    man = manifest or os.path.join(ASSETS, "manifest.json")
    os.makedirs(os.path.dirname(man), exist_ok=True)
    lock = os.path.join(os.path.dirname(man), ".manifest.lock")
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
                    raise SystemExit("art_ui: %s unreadable (%s); fix it first" % (man, e))
            if not isinstance(data, dict):
                raise SystemExit("art_ui: %s is not a JSON object; fix it first" % man)
            data.update(sections)
            tmp = man + ".tmp.art_ui"
            with open(tmp, "w", encoding="utf-8") as f:
                f.write(compact_fits(json.dumps(data, indent=2, ensure_ascii=manifest is None)))
                f.write("\n")
            os.replace(tmp, man)
        finally:
            fcntl.flock(lf, fcntl.LOCK_UN)


# ---------------------------------------------------------------- fitted words

FITS = []                     # every text the current picture drew: its box and its ink


def record_fit(box, ink, size=None, clear_of=None, lines=None):
    """Note a text drawn: the box it was given and the box its ink (rim and shadow included)
    covers, both (x, y, w, h) in 1x pixels; the manifest keeps them as "fit". A language's
    records also keep the size the words were set at ("size", in the face's own units, with
    "lines", how many lines) and the rectangles (x, y, w, h) of what they must keep clear of
    ("clear_of": the icons beside them)."""
    x, y, w, h = box
    x0, y0, x1, y1 = ink
    rec = {"box": [round(x, 2), round(y, 2), round(w, 2), round(h, 2)],
           "ink": [round(x0, 2), round(y0, 2), round(x1 - x0, 2), round(y1 - y0, 2)]}
    if LANG and size:
        rec["size"] = round(size, 2)
        rec["lines"] = lines or 1
    if clear_of:
        rec["clear_of"] = [[round(v, 2) for v in (a, b, c - a, d - b)] for a, b, c, d in clear_of]
    FITS.append(rec)


def path_ink(ctx, path, grow=0.0, below=0.0):
    """Extents of path(ctx) grown by `grow` all round and `below` more at the bottom."""
    if SHAPED:
        ctx = measuring(ctx)
    ctx.save()
    ctx.new_path()
    path(ctx)
    x0, y0, x1, y1 = ctx.path_extents()
    ctx.new_path()
    ctx.restore()
    return x0 - grow, y0 - grow, x1 + grow, y1 + grow + below


def lines_path(ctx, lines, size, leading=1.0, face=None, ox=0.0, oy=0.0):
    """Path of centred lines, first baseline at oy, centred on ox."""
    set_face(ctx, size, face)
    line_h = line_step(ctx, size, face) * leading
    for i, t in enumerate(lines):
        text_path_centered(ctx, t, ox, oy + i * line_h, size, face)


def ink_box(ctx, lines, size, leading=1.0, face=None):
    if _shaped(face):
        ctx = measuring(ctx)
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


def even_split(ctx, words_, n, size, face=None):
    """The words in n lines, broken where the widest line is narrowest."""
    import itertools
    set_face(ctx, size, face)
    width = lambda ws: extents(ctx, join(ws))[2]  # noqa: E731
    best = None
    # Other languages' typography (Polish, Russian, ...) leaves no one-letter word ("a", "i",
    # "в") at a line's end: it goes down with the word it belongs to, when that can be.
    lone = [i + 1 for i, wd in enumerate(words_) if LANG and not CJK and len(wd) == 1 and wd.isalpha()]
    cut_sets = [c for c in itertools.combinations(range(1, len(words_)), n - 1)
                if not set(c) & set(lone)]
    for cuts in cut_sets or itertools.combinations(range(1, len(words_)), n - 1):
        bounds = (0,) + cuts + (len(words_),)
        lines = [join(words_[a:b]) for a, b in zip(bounds, bounds[1:])]
        widest = max(width([ln]) for ln in lines)
        if best is None or widest < best[0]:
            best = (widest, lines)
    return best[1]


# Letters that reach highest and lowest in each script, for line_metrics.
SCRIPT_REACH = {
    "Arab": (["\u0644\u0623", "\u0643", "\u0637"], ["\u064a", "\u062c", "\u0639", "\u0645"]),
    "Deva": (["\u0915\u093f", "\u0908", "\u0920"], ["\u0915\u0941", "\u0915\u0943", "\u0930\u0942"]),
    "Hani": (["\u56fd", "\u9ad8"], ["\u56fd", "\u5f97"]),
}


def line_metrics(ctx, size, face=None):
    """(above, below): how far the face's ascenders reach above the baseline and its
    descenders below it at size. A language's words are sized on these, the same for every
    line whatever letters it has, so that a line with a descender or an accent comes out at
    the size of one without."""
    set_face(ctx, size, face)
    key = (LANG, _CUR["face"], _CUR["bold"], _CUR["shaped"], round(size, 3), ctx.get_matrix().xx)
    if key not in _REACH_AT:
        _REACH_AT[key] = _line_metrics(ctx, size, face)
    return _REACH_AT[key]


_REACH_AT = {}


def _line_metrics(ctx, size, face):
    tall, deep = SCRIPT_REACH.get(_LANG_DOC.get("script") if _LANG_DOC and _shaped(face) else None,
                                  ("Hdbkl", "gjpqy"))
    above = -min(extents(ctx, c)[1] for c in tall)
    below = max(e[1] + e[3] for e in (extents(ctx, c) for c in deep))
    return above, below


def _overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def _clear_of(ctx, lines, size, leading, face, dx, dy, grow, avoid):
    """Whether each line's ink, grown by `grow`, keeps off every (x0, y0, x1, y1) of avoid."""
    if not avoid:
        return True
    set_face(ctx, size, face)
    step = line_step(ctx, size, face) * leading
    for i, t in enumerate(lines):
        x0, y0, x1, y1 = ink_box(ctx, [t], size, leading, face)
        r = (x0 + dx - grow, y0 + dy + i * step - grow, x1 + dx + grow, y1 + dy + i * step + grow)
        if any(_overlaps(r, a) for a in avoid):
            return False
    return True


def _largest_size(ctx, lines, x, y, w, h, max_size, leading, face, minimum, sticker, avoid=None):
    size = max_size
    while size >= minimum:
        border_w, margin, shadow = sticker_metrics(size) if sticker else (0, 0.5, 0)
        x0, y0, x1, y1 = ink_box(ctx, lines, size, leading, face)
        if LANG and any(ch.isalpha() for t in lines for ch in t):
            # Words are sized on the face's line metrics; the letters' own ink (accents,
            # descenders) may reach into the margin, as long as it stays inside the box.
            # Numbers and signs alone have neither and keep their ink's size, as in English.
            above, below = line_metrics(ctx, size, face)
            ny0 = -above
            ny1 = below + line_step(ctx, size, face) * leading * (len(lines) - 1)
            grow = border_w + OUT + 0.3 if sticker else margin
            if (x1 - x0) + 2 * margin <= w and (ny1 - ny0) + 2 * margin + shadow <= h \
                    and (y1 - y0) + 2 * grow + shadow <= h:
                dx = x + w / 2 - (x0 + x1) / 2
                dy = y + (h - shadow) / 2 - (ny0 + ny1) / 2
                dy = max(dy, y + grow - y0)
                dy = min(dy, y + h - shadow - grow - y1)
                if _clear_of(ctx, lines, size, leading, face, dx, dy, grow + 3, avoid):
                    return size, dx, dy
        elif (x1 - x0) + 2 * margin <= w and (y1 - y0) + 2 * margin + shadow <= h:
            dx = x + w / 2 - (x0 + x1) / 2
            dy = y + (h - shadow) / 2 - (y0 + y1) / 2
            if _clear_of(ctx, lines, size, leading, face, dx, dy, margin + 3, avoid):
                return size, dx, dy
        size -= 0.5
    return None


_SCRATCH = []


def largest_single_line(text, w, h, max_size, face=None, sticker=True, avoid=None):
    """The size fit_block would give text on one line in a w x h box (None when it needs
    more lines), in the face's own units; nothing is drawn or recorded."""
    if not _SCRATCH:
        _SCRATCH.append(new_surface(4, 4, 1))
    ctx = _SCRATCH[0][1]
    k = size_ratio(face)
    minimum = MIN_TEXT * (script_minimum() if _shaped(face) else k)
    got = _largest_size(ctx, [text], 0, 0, w, h, max_size * k, 1.0, face, minimum, sticker, avoid)
    if not got and _shaped(face):
        got = _script_fallbacks(ctx, [text], 0, 0, w, h, max_size * k, 1.0, face, minimum,
                                sticker, avoid, "", quiet=True)
        got = got[1:] if got else None
    return got[0] if got else None


def _script_fallbacks(ctx, lines, x, y, w, h, max_size, leading, face, minimum, sticker,
                      avoid, what, quiet=False):
    """For a script's words that fit their box at no usual size: (lines, size, dx, dy)
    written without their vowel marks (Arabic) at a usual size, else with them a fifth below
    the smallest size, else without them at that size; None when nothing fits."""
    def at(ls, lowest):
        got = _largest_size(ctx, ls, x, y, w, h, max_size, leading, face, lowest, sticker, avoid)
        return (ls,) + got if got else None

    def say(got, how):
        if got and not quiet:
            log("%s: %s: %r %s (%.1f px) to fit %gx%g" % (LANG, what, join(lines), how, got[1], w, h))
        return got
    # Vowel marks stand above and below the letters, and Arabic letters reach far above and
    # below the line: in a box made for one line of Latin capitals the words are written as
    # grown-ups read them, or set a little smaller.
    bare = [re.sub("[\u064b-\u0652]", "", ln) for ln in lines]
    if bare != lines:
        got = at(bare, minimum)
        if got:
            return say(got, "written without its vowel marks")
    got = at(lines, minimum * 0.8)
    if got:
        return say(got, "set below the usual smallest size")
    if bare != lines:
        return say(at(bare, minimum * 0.8), "written without its vowel marks, smaller")
    return None


def script_minimum():
    """The smallest size of a script's face against Comic Neue's: as large as gives its
    tallest common letters (Arabic alef, the Devanagari headline, a Chinese character) the
    height of Comic Neue's capitals at MIN_TEXT, and no larger than MIN_TEXT itself."""
    script = _LANG_DOC.get("script") if _LANG_DOC else None
    return {"Arab": 670 / 732, "Hani": 670 / 733}.get(script, 1.0)


def fit_block(ctx, lines, x, y, w, h, max_size, leading=1.0, face=None, what="",
              minimum=MIN_TEXT, sticker=True, rewrap=True, size_cap=None, avoid=None):
    """Largest size <= max_size at which the lines (with their sticker border) fit the box;
    when they fit at no readable size, the same words broken into more lines. Returns
    (lines, size, dx, dy) where dx, dy move the path of lines_path into the box centre.
    `size_cap`: a size in the face's own units not to exceed (one size for a family of
    pictures); `avoid`: rectangles (x0, y0, x1, y1) the letters keep clear of."""
    k = size_ratio(face)
    if k != 1.0:
        # A script's face is set as large as its capitals or headline ask, but not held
        # above the smallest size English may take (Devanagari's vowel signs above and
        # below the line need the room).
        max_size, minimum = max_size * k, minimum * (script_minimum() if _shaped(face) else k)
    if size_cap:
        if _shaped(face) and size_cap < minimum:
            minimum = size_cap     # a family that one member holds below the usual smallest size
        max_size = max(minimum, min(max_size, size_cap))
    got = _largest_size(ctx, lines, x, y, w, h, max_size, leading, face, minimum, sticker, avoid)
    if got:
        return (lines,) + got
    if _shaped(face):
        got = _script_fallbacks(ctx, lines, x, y, w, h, max_size, leading, face, minimum,
                                sticker, avoid, what)
        if got:
            return got
    words_ = units(join(lines))
    best = None
    for n in range(1, len(words_) + 1) if rewrap else ():
        wrapped = even_split(ctx, words_, n, minimum, face)
        got = _largest_size(ctx, wrapped, x, y, w, h, max_size, leading, face, minimum, sticker,
                            avoid)
        if got and (best is None or got[0] > best[1]):
            best = (wrapped,) + got
        x0, y0, x1, y1 = ink_box(ctx, wrapped, minimum, leading, face)
        if y1 - y0 > h:
            break      # more lines only grow taller
    # A line to each sentence reads best, when that costs little size.
    sentences = [t for t in re.split(r"(?<=[.!?\u2026])\s+|(?<=[\uff01\uff1f\u3002])\s*", join(words_)) if t]
    if rewrap and best and 1 < len(sentences) <= len(best[0]):
        got = _largest_size(ctx, sentences, x, y, w, h, max_size, leading, face, minimum,
                            sticker, avoid)
        if got and got[0] >= 0.85 * best[1]:
            best = (sentences,) + got
    if best:
        log("%s%s: %r broken into %d lines to fit %gx%g" % (LANG + ": " if LANG else "", what,
                                                      join(words_), len(best[0]), w, h))
        return best
    raise DoesNotFit("words %r do not fit %gx%g at %d px%s (%s)"
                     % (join(lines), w, h, minimum,
                        ", on any number of lines" if rewrap else "", what))


def paragraph_words(ctx, parts, wrap_size, wrap_w, x, y, w, h, max_size, colour, **kw):
    """flat_words for sentences: each part starts a line of its own and is wrapped evenly
    to wrap_w as it would be at wrap_size, or at a smaller size (more words to a line) when
    that lets the words come out larger; any other break only when none of these fits."""
    best, size = None, wrap_size
    while size >= MIN_TEXT:
        lines = [ln for p in parts for ln in balanced_wrap(ctx, p, size, wrap_w)]
        try:
            got = fit_block(ctx, lines, x, y, w, h, max_size, kw.get("leading", 1.0),
                            kw.get("face"), sticker=False, rewrap=False)
            if best is None or got[1] > best[1]:
                best = got
        except DoesNotFit:
            pass
        size -= 4
    if best:
        return flat_words(ctx, best[0], x, y, w, h, max_size, colour, rewrap=False, **kw)
    return flat_words(ctx, [join(parts)], x, y, w, h, max_size, colour, **kw)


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
                 leading=1.0, gradient=None, face=None, what="", shadow=True, size_cap=None,
                 avoid=None):
    """Sticker words (fill, white border, darker rim, soft shadow) fitted into a box."""
    lines, size, dx, dy = fit_block(ctx, lines, x, y, w, h, max_size, leading, face, what,
                                    size_cap=size_cap, avoid=avoid)
    border_w, margin, sh = sticker_metrics(size)
    rim = rim or style.darker(fill, 0.55)

    def path(c):
        lines_path(c, lines, size, leading, face, dx, dy)

    record_fit((x, y, w, h), path_ink(ctx, path, border_w + OUT, sh if shadow else 0.0), size,
               lines=len(lines))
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


def flat_words(ctx, lines, x, y, w, h, max_size, colour, leading=1.0, face=None, what="",
               outline=None, outline_w=OUT, room=None, rewrap=True, minimum=MIN_TEXT,
               clear_of=None):
    """Words without the white border (on a calm plate), optionally with a thin outline.
    `room`: the box the words may cover when it is larger than the one they are fitted in
    (a label whose outline may reach over the rim of the thing it is written on)."""
    lines, size, dx, dy = fit_block(ctx, lines, x, y, w, h, max_size, leading, face, what,
                                    minimum=minimum, sticker=False, rewrap=rewrap)
    def path(c):
        lines_path(c, lines, size, leading, face, dx, dy)
    record_fit(room or (x, y, w, h), path_ink(ctx, path, outline_w if outline else 0.0), size,
               clear_of, len(lines))
    if outline:
        dilate(ctx, path, outline_w, outline)
    ctx.new_path()
    path(ctx)
    rgb(ctx, colour)
    ctx.fill()
    return size


def balanced_wrap(ctx, text, size, max_w, face=None):
    """Fewest lines that fit max_w, with the break points chosen so the lines are as even
    as possible (no single word left alone on a last line)."""
    words_ = units(text)
    for k in range(1, len(words_) + 1):
        lines = even_split(ctx, words_, k, size, face)
        set_face(ctx, size, face)
        if max(extents(ctx, ln)[2] for ln in lines) <= max_w:
            return lines
    return [text]
