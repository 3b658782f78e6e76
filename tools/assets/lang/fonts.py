#!/usr/bin/python3
"""The fonts of the languages whose script the game's own faces lack (Arabic, Devanagari,
Chinese): a Debian font cut down with fonttools to the letters the game can show in that
language, written with its licence to assets/lang/<code>/fonts/, and the fonts.json there
that maps every face name the game asks for to it.

    /usr/bin/python3 tools/assets/lang/fonts.py           # every language of FACES
    /usr/bin/python3 tools/assets/lang/fonts.py ar        # one
    (tools/assets/lang/make.py runs it after writing the word tables)

What a subset keeps: every character of the language's words (its strings, voice lines and
picture labels, from tools/assets/lang/<code>.json), the digits and signs the game draws,
and the letters a child's name may need (NAME_LETTERS), with all of the font's layout
tables (GSUB, GPOS, GDEF with every feature: Arabic joining forms, Devanagari conjuncts and
vowel signs need them). Latin letters and ASCII digits the Arabic and Devanagari faces do
not have come from the English faces, as the engine falls back letter by letter (the
language's fonts.json names its own face as its "_fallback" too).

A subset is written only when its bytes change, so the committed file moves with the words.
Needs Debian's python3-fonttools, python3-icu, fonts-noto-core and fonts-noto-cjk.
"""
import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

NOTO = "/usr/share/fonts/truetype/noto/"
CJK = "/usr/share/fonts/opentype/noto/"

# Per language: the Debian font (and its face in a collection), the file name it gets, its
# licence file (the Debian package's copyright file, copied as it is), and the letters kept
# for names beside the words.
FACES = {
    # The Arabic face's line is 2.1 em tall, made for the stacked marks of every language
    # written in Arabic letters: at the game's sizes its rows would run into each other where
    # the other languages' rows fit. Its line is set to 0.8 em above (alef 0.73) and 0.3
    # below; SDL_ttf sizes a text to the glyphs it draws where they reach beyond that (the
    # game's words reach 1.12 above and 0.52 below, measured shaped), so nothing is cut.
    "ar": {"source": NOTO + "NotoSansArabic-Bold.ttf", "file": "NotoSansArabic-Bold.ttf",
           "package": "fonts-noto-core", "licence": "NotoSans-copyright.txt",
           "line": (800, 300)},
    "hi": {"source": NOTO + "NotoSansDevanagari-Bold.ttf", "file": "NotoSansDevanagari-Bold.ttf",
           "package": "fonts-noto-core", "licence": "NotoSans-copyright.txt"},
    # Face 2 of the collection is the Simplified Chinese one. Its hinting is left out: it is
    # a fifth of the file, and the glyphs are drawn large and smoothed.
    "zh": {"source": CJK + "NotoSansCJK-Bold.ttc", "number": 2, "file": "NotoSansCJKsc-Bold.otf",
           "package": "fonts-noto-cjk", "licence": "NotoSansCJK-copyright.txt",
           "no_hinting": True, "line": (950, 250)},      # its characters stand within 0.88 and -0.12 em
}
LIMIT = {"zh": 1_000_000}          # bytes a subset may take (the page fetches it with the language)

# Signs and digits the engine draws in every language (sums, scores, times, shares, the
# gate), the spaces, and the marks that steer the direction of mixed text.
COMMON = (" \u00a00123456789+-=?!.,:;%()[]/'\"\u2026\u2013\u2014\u00d7\u2212"
          "\u200c\u200d\u200e\u200f\u061c\u25cc")


def _span(a, b):
    return "".join(chr(c) for c in range(a, b + 1))


def name_letters(code):
    """The letters a child's name may be typed in, beside the words' own.
    ar: the Arabic letters, their vowel marks and the Arabic-Indic digits (U+0621-U+065F,
        U+0660-U+066D, U+0670-U+06D3; CLDR's exemplars for Arabic are inside these);
    hi: the whole Devanagari block (U+0900-U+097F) and the Vedic-free extensions CLDR names;
    zh: CLDR's everyday characters of Chinese (ICU's exemplar set, about 2,200 characters,
        nearly all of the commonest level of the standard tables) and the full-width signs:
        a name in a rarer character falls back to the English faces, which lack it."""
    import icu
    exemplars = ""
    for kind in (icu.ULocaleDataExemplarSetType.ES_STANDARD, icu.ULocaleDataExemplarSetType.ES_AUXILIARY):
        exemplars += "".join(icu.LocaleData(code).getExemplarSet(0, kind))
    if code == "ar":
        return exemplars + _span(0x0621, 0x065F) + _span(0x0660, 0x066D) + _span(0x0670, 0x06D3) + "\u060c\u061b\u061f\u0640"
    if code == "hi":
        return exemplars + _span(0x0900, 0x097F)
    if code == "zh":
        std = "".join(icu.LocaleData(code).getExemplarSet(0, icu.ULocaleDataExemplarSetType.ES_STANDARD))
        return std + "\u3001\u3002\u300a\u300b\u201c\u201d\u2018\u2019\uff01\uff08\uff09\uff0c\uff1a\uff1b\uff1f\u00b7"
    return exemplars


def log(msg):
    print("fonts :: " + msg, file=sys.stderr)


def words_of(code):
    path = os.path.join(HERE, code + ".json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    out = [doc.get("name", "")]
    for table in ("strings", "voice", "labels"):
        t = doc.get(table)
        if isinstance(t, dict):
            out += [v for v in t.values() if isinstance(v, str)]
    return "".join(out)


def characters(code):
    text = words_of(code) + COMMON + name_letters(code)
    return "".join(sorted({c for c in text if c not in "\n\r\t"}))


def subset(code, face):
    """Writes the subset when it differs from the file there; returns problems found."""
    from fontTools import subset as fs
    from fontTools.ttLib import TTFont
    if not os.path.exists(face["source"]):
        return ["%s: %s missing (install %s)" % (code, face["source"], face["package"])]
    folder = os.path.join(ASSETS, "lang", code, "fonts")
    os.makedirs(folder, exist_ok=True)
    chars = characters(code)
    opts = fs.Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.notdef_outline = True
    opts.recalc_timestamp = False
    opts.font_number = face.get("number", 0)
    opts.hinting = not face.get("no_hinting", False)
    font = fs.load_font(face["source"], opts, dontLoadGlyphNames=True)
    sub = fs.Subsetter(opts)
    sub.populate(text=chars)
    sub.subset(font)
    if face.get("line"):
        up, down = face["line"]
        font["hhea"].ascent, font["hhea"].descent, font["hhea"].lineGap = up, -down, 0
        os2 = font["OS/2"]
        os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = up, -down, 0
        os2.usWinAscent, os2.usWinDescent = up, down
    cmap = font.getBestCmap()
    own = [c for c in words_of(code) if ord(c) >= 0xC0 and ord(c) not in cmap]
    problems = []
    if own:
        problems.append("%s: %s lacks %s of the words" % (code, face["file"], " ".join(
            "U+%04X" % ord(c) for c in sorted(set(own)))))
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".font.", suffix=".tmp")
    os.close(fd)
    os.chmod(tmp, 0o644)
    try:
        fs.save_font(font, tmp, opts)
        target = os.path.join(folder, face["file"])
        size = os.path.getsize(tmp)
        if size > LIMIT.get(code, 1 << 62):
            problems.append("%s: %s takes %d bytes (limit %d)" % (code, face["file"], size, LIMIT[code]))
        same = os.path.exists(target) and open(target, "rb").read() == open(tmp, "rb").read()
        if same:
            os.unlink(tmp)
        else:
            os.replace(tmp, target)
            print(os.path.relpath(target, ROOT))
        log("%s: %s, %d characters asked, %d in the font, %d glyphs, %.0f KB" % (
            code, face["file"], len(chars), len(cmap), len(TTFont(target).getGlyphOrder()), size / 1024))
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)
    licence = os.path.join(folder, face["licence"])
    src_licence = "/usr/share/doc/%s/copyright" % face["package"]
    if os.path.exists(src_licence):
        if not os.path.exists(licence) or open(licence, "rb").read() != open(src_licence, "rb").read():
            shutil.copyfile(src_licence, licence)
            print(os.path.relpath(licence, ROOT))
    elif not os.path.exists(licence):
        problems.append("%s: no licence file %s (install %s)" % (code, src_licence, face["package"]))
    # The face is its own fallback too (the English table's faces follow it in the engine's
    # chain): DejaVu Sans has no Devanagari or Chinese.
    table = {"Chalkboard": face["file"], "Gothm": face["file"], "Gothm Rounded Medium": face["file"],
             "_fallback": face["file"]}
    text = json.dumps(table, indent=2, ensure_ascii=False) + "\n"
    tpath = os.path.join(folder, "fonts.json")
    if not os.path.exists(tpath) or open(tpath, encoding="utf-8").read() != text:
        with open(tpath, "w", encoding="utf-8") as f:
            f.write(text)
        print(os.path.relpath(tpath, ROOT))
    return problems


def main(codes=None):
    try:
        import fontTools  # noqa: F401
        import icu  # noqa: F401
    except ImportError as e:
        log("%s: the languages' fonts are not cut (install python3-fonttools, python3-icu)" % e)
        return 1
    problems = []
    for code in codes or sorted(FACES):
        if code not in FACES:
            continue
        if not os.path.exists(os.path.join(HERE, code + ".json")):
            log("%s: no tools/assets/lang/%s.json; its font is not cut" % (code, code))
            continue
        problems += subset(code, FACES[code])
    for p in problems:
        log(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
