#!/usr/bin/python3
"""Draw every picture of assets/manifest.json (its "images..." and "sheets" sections) on one sheet,
tools/assets/contact_sheet.png, to judge the whole game's look at a glance.

    /usr/bin/python3 tools/assets/art_ui/contact_sheet.py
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


if __name__ == "__main__":
    sys.exit(main())
