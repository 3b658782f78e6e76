"""Word pictures: question lines of the level screens and the result titles."""

import common as C
from common import style

# Result titles share one warm sunshine fill so they read as praise on every level.
SUN = [(0.0, (255, 204, 40)), (0.5, (252, 160, 24)), (1.0, (236, 104, 18))]
SUN_RIM = (150, 62, 10)


QUESTION_SIZE, TITLE_SIZE = 60, 72


def family_size(members, max_size):
    """One size for a family of pictures in a language (the level-1 questions, the result
    titles): the smallest of the sizes each member's words get alone, so that a child sees
    the same size from one question to the next. English keeps each picture's own size.
    A member whose words need more than one line sets its own, smaller size."""
    if not C.LANG:
        return None
    if not members:
        catalog()        # the families are listed by the catalogue
    key = (C.LANG, tuple(members), max_size)
    if key not in _FAMILY:
        sizes = [C.largest_single_line(C.peek_voice_text(k), w, h, max_size)
                 for k, w, h in members]
        sizes = [s for s in sizes if s]
        _FAMILY[key] = min(sizes) if sizes else None
    return _FAMILY[key]


_FAMILY = {}


def _relative_luminance(c):
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2])


def readable_on_white(colour, ratio=3.3):
    """The level colour, darkened only as far as needed for its letters to reach `ratio`
    against the white border round them (large text: 3:1, with a little room)."""
    f = 1.0
    while f > 0.3:
        c = style.darker(colour, f)
        if 1.05 / (_relative_luminance(c) + 0.05) >= ratio:
            return c
        f -= 0.01
    return style.darker(colour, 0.3)


def question_line(ctx, w, h, key, level):
    """One line of a question ("How many bees?") in the level's colour."""
    text = C.voice_text(key)
    colour = style.LEVEL_COLOUR[level]
    # Arabic strokes and vowel marks are thin at a headline's size: much of their fill lies
    # next to the border, so the colour is taken darker for them to keep 3:1 at the edge.
    ratio = 6.0 if C.right_to_left() else 3.3
    C.words_in_box(ctx, [text], 0, 0, w, h, QUESTION_SIZE, readable_on_white(colour, ratio),
                   rim=style.darker(colour, 0.5), what=key,
                   size_cap=family_size(QUESTIONS, QUESTION_SIZE))


def result_title(ctx, w, h, key):
    C.words_in_box(ctx, [C.voice_text(key)], 0, 0, w, h, TITLE_SIZE, (255, 176, 32), rim=SUN_RIM,
                   gradient=SUN, what=key, size_cap=family_size(TITLES, TITLE_SIZE))


def improved_title(ctx, w, h, key):
    """The improved-score title: two lines with a star burst on each side."""
    text = C.voice_text(key)
    parts = text.split("! ", 1)
    lines = [parts[0] + "!", parts[1]] if len(parts) == 2 else [text]
    # sparkles first, behind the words
    stars = ((70, 62, 26, (255, 210, 60)), (700, 58, 24, (0, 174, 239)),
             (56, 160, 18, (205, 74, 151)), (714, 158, 20, (120, 196, 72)),
             (140, 28, 12, (255, 255, 255)), (628, 190, 12, (255, 255, 255)))
    for sx, sy, r, col in stars:
        C.paint(ctx, lambda c, sx=sx, sy=sy, r=r: C.star_path(c, sx, sy, r, r * 0.5),
                col, outline=style.darker(col, 0.6), shade=False)
    # A language's words keep clear of every star (the English ones were placed round them).
    avoid = [(sx - r - 2, sy - r - 2, sx + r + 2, sy + r + 2) for sx, sy, r, _ in stars] \
        if C.LANG else None
    C.words_in_box(ctx, lines, 90, 6, w - 180, h - 12, 90, (255, 176, 32), rim=SUN_RIM,
                   gradient=SUN, leading=1.0, what=key, avoid=avoid)


def name_prompt(ctx, w, h, key):
    C.words_in_box(ctx, [C.voice_text(key)], 0, 0, w, h, 44, (0, 150, 214),
                   rim=style.darker((0, 150, 214), 0.5), what=key)


FILL_INS = ((1, 56), (3, 56), (5, 55), (7, 56), (8, 52))
QUESTIONS, TITLES = [], []      # (voice key, width, height) of each family's pictures


def catalog():
    out = []
    q = [("textScreenA", 626, 53, "level1_bees"),
         ("textScreenAQ2", 637, 54, "level1_birds"),
         ("textScreenAQ3", 731, 52, "level1_butterflies"),
         ("textNumberBefore", 634, 45, "level1_whatnumberbefore"),
         ("textNumberAfter", 606, 45, "level1_whatnumberafter")]
    QUESTIONS[:] = [(key, w, h) for _, w, h, key in q] + \
        [("level1_fillin", 596, h) for _, h in FILL_INS]
    for name, w, h, key in q:
        out.append(dict(path="images/levels/level1/%s.png" % name, w=w, h=h,
                        draw=question_line, words=True, kw=dict(key=key, level=1)))
    # Every fill-in screen asks the same thing; the sentence differs per level.
    for level, h in FILL_INS:
        out.append(dict(path="images/levels/level%d/textFillIn.png" % level, w=596, h=h,
                        draw=question_line, words=True,
                        kw=dict(key="level1_fillin", level=level)))
    titles = (("textPerfectScore", 511, 61, "perfect_score"),
              ("textGoodWork", 421, 65, "good_work"),
              ("textNeedsWork", 460, 65, "needs_work"))
    TITLES[:] = [(key, w, h) for _, w, h, key in titles]
    for name, w, h, key in titles:
        out.append(dict(path="images/levels/common/%s.png" % name, w=w, h=h,
                        draw=result_title, words=True, kw=dict(key=key)))
    # The name prompt of the high-score panel, above the new row.
    out.append(dict(path="images/sceneScore/textTypeYourName.png", w=400, h=56,
                    draw=name_prompt, words=True, kw=dict(key="type_your_name")))
    out.append(dict(path="images/levels/common/textImprovedScore.png", w=768, h=216,
                    draw=improved_title, words=True,
                    kw=dict(key="score_improved_way_to_go")))
    return out
