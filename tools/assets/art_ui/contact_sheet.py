#!/usr/bin/python3
"""Draw every picture of assets/manifest.json (its "images..." and "sheets" sections) on one sheet,
tools/assets/contact_sheet.png, to judge the whole game's look at a glance.

    /usr/bin/python3 tools/assets/art_ui/contact_sheet.py
    /usr/bin/python3 tools/assets/art_ui/contact_sheet.py --lang fr /tmp/fr.png   # one language
                                                   # beside English (a look, not kept)
"""
import json
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ASSETS = os.path.join(os.path.dirname(os.path.dirname(TOOLS)), "assets")
OUT = os.path.join(TOOLS, "contact_sheet.png")

CELL_W, CELL_H, LABEL_H, COLS = 170, 170, 30, 12
LABEL_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def entries():
    with open(os.path.join(ASSETS, "manifest.json"), encoding="utf-8") as f:
        man = json.load(f)
    out = []
    for section, items in sorted(man.items()):
        if (section.startswith("images") or section == "sheets") and isinstance(items, dict):
            for key in sorted(items):
                path = os.path.join(ASSETS, key)
                if not os.path.splitext(key)[1]:
                    path = os.path.join(path, "sprite.png")   # a sprite sheet's folder
                out.append((key, path))
    out.sort()
    return out


def checker(w, h, s=10):
    img = Image.new("RGB", (w, h), (236, 236, 236))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range((y // s) % 2 * s, w, 2 * s):
            d.rectangle([x, y, x + s - 1, y + s - 1], fill=(214, 214, 214))
    return img


def main():
    items = entries()
    rows = (len(items) + COLS - 1) // COLS
    sheet = Image.new("RGB", (COLS * CELL_W, rows * (CELL_H + LABEL_H) + 10), (250, 250, 250))
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype(LABEL_FONT, 10)
    except OSError:
        font = ImageFont.load_default()
    back = checker(CELL_W - 8, CELL_H - 8)
    missing = 0
    for i, (key, path) in enumerate(items):
        r, c = divmod(i, COLS)
        x, y = c * CELL_W, r * (CELL_H + LABEL_H) + 5
        sheet.paste(back, (x + 4, y + 4))
        try:
            with Image.open(path) as im:
                im = im.convert("RGBA")
                im.thumbnail((CELL_W - 12, CELL_H - 12), Image.LANCZOS)
                ox = x + (CELL_W - im.width) // 2
                oy = y + (CELL_H - im.height) // 2
                sheet.paste(im, (ox, oy), im)
        except (OSError, ValueError):
            missing += 1
            draw.text((x + 10, y + CELL_H // 2), "MISSING", fill=(200, 0, 0), font=font)
        name = key.replace("images/", "")
        folder, base = os.path.split(name)
        draw.text((x + 4, y + CELL_H), folder[-30:], fill=(90, 90, 90), font=font)
        draw.text((x + 4, y + CELL_H + 12), base[-30:], fill=(20, 20, 20), font=font)
    sheet.save(OUT, optimize=True)
    print("contact sheet: %d pictures, %d unreadable -> %s" % (len(items), missing, OUT))
    return 1 if missing else 0


def language_sheet(code, out):
    """The pictures of one language beside their English originals, two to a row, to judge
    a translation's pictures at a glance (written to `out`, not kept in the project)."""
    with open(os.path.join(ASSETS, "lang", code, "manifest.json"), encoding="utf-8") as f:
        items = sorted(json.load(f).get("images_ui", {}))
    pair_w, cell_h = 2 * 400, 230
    sheet = Image.new("RGB", (2 * pair_w, ((len(items) + 1) // 2) * cell_h), (250, 250, 250))
    draw = ImageDraw.Draw(sheet)
    try:
        font = ImageFont.truetype(LABEL_FONT, 12)
    except OSError:
        font = ImageFont.load_default()
    for i, key in enumerate(items):
        r, c = divmod(i, 2)
        x, y = c * pair_w, r * cell_h
        english = key.split("/", 2)[2]
        for j, path in enumerate((english, key)):
            cx = x + j * 400
            sheet.paste(checker(390, cell_h - 24), (cx + 5, y + 4))
            try:
                with Image.open(os.path.join(ASSETS, path)) as im:
                    im = im.convert("RGBA")
                    im.thumbnail((386, cell_h - 28), Image.LANCZOS)
                    sheet.paste(im, (cx + 5 + (390 - im.width) // 2,
                                     y + 4 + (cell_h - 24 - im.height) // 2), im)
            except (OSError, ValueError):
                draw.text((cx + 20, y + cell_h // 2), "MISSING", fill=(200, 0, 0), font=font)
        draw.text((x + 6, y + cell_h - 18), english, fill=(20, 20, 20), font=font)
    sheet.save(out, optimize=True)
    print("contact sheet: %d %s pictures -> %s" % (len(items), code, out))


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--lang":
        language_sheet(sys.argv[2], sys.argv[3])
        sys.exit(0)
    sys.exit(main())
