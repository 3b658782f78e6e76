"""Sprite sheets: draw every frame at its untrimmed size, trim the transparent border,
pack each distinct picture once, and write sprite.png, sprite@2x.png and the two
descriptors (sprite.json, sprite@2x.json).
"""
import hashlib
import json
import os

from PIL import Image

import common
import creatures
import fruits

PAD = 2  # 1x pixels between packed pictures, so filtering never bleeds


def _draw(kind, folder):
    if kind == "character":
        level = int(folder.replace("spriteLevel", ""))
        return lambda ctx, w, h, key: fruits.draw_character(ctx, w, h, level, key[0], key[1])
    return {"smallballoon": creatures.draw_small_balloon,
            "bee": lambda ctx, w, h, key: creatures.draw_bee(ctx, w, h, key),
            "bird": lambda ctx, w, h, key: creatures.draw_bird(ctx, w, h, key),
            "butterfly": lambda ctx, w, h, key: creatures.draw_butterfly(ctx, w, h, key),
            "confetti": creatures.draw_confetti,
            "perfect": creatures.draw_perfect,
            "star": creatures.draw_star}[kind]


def to_pil(surf):
    w, h = surf.get_width(), surf.get_height()
    return Image.frombuffer("RGBA", (w, h), bytes(surf.get_data()), "raw", "BGRa", surf.get_stride(), 1)


def _bbox(img, scale):
    """Bounding box of the visible pixels in 1x units, rounded outwards."""
    bb = img.getchannel("A").getbbox()
    if bb is None:
        return None
    x0, y0, x1, y1 = bb
    return (x0 // scale, y0 // scale, -(-x1 // scale), -(-y1 // scale))


def _pack(sizes, cw, ch):
    """Skyline packing: place each (w, h) as low as possible, then leftmost.
    Returns positions in the order given; raises if they do not fit."""
    order = sorted(range(len(sizes)), key=lambda i: (-sizes[i][1], -sizes[i][0]))
    sky = [(0, 0, cw)]  # (x, y, width) segments
    pos = [None] * len(sizes)
    for i in order:
        w, h = sizes[i][0] + PAD, sizes[i][1] + PAD
        best = None
        for si in range(len(sky)):
            x = sky[si][0]
            if x + w > cw + PAD:
                continue
            # the rectangle rests on the highest segment it spans
            y, span, sj = 0, 0, si
            while span < w and sj < len(sky):
                y = max(y, sky[sj][1])
                span += sky[sj][2]
                sj += 1
            if span < w and x + w > cw + PAD:
                continue
            if y + h > ch + PAD:
                continue
            if best is None or (y, x) < (best[0], best[1]):
                best = (y, x)
        if best is None:
            raise RuntimeError("sheet %dx%d too small for %r" % (cw, ch, sizes))
        y, x = best
        pos[i] = (x, y)
        # new skyline: cut [x, x+w) out and put the raised segment in
        new = []
        for sx, sy, sw in sky:
            if sx + sw <= x or sx >= x + w:
                new.append((sx, sy, sw))
                continue
            if sx < x:
                new.append((sx, sy, x - sx))
            if sx + sw > x + w:
                new.append((x + w, sy, sx + sw - (x + w)))
        new.append((x, y + h, w))
        new.sort()
        merged = []
        for seg in new:
            if merged and merged[-1][1] == seg[1] and merged[-1][0] + merged[-1][2] == seg[0]:
                merged[-1] = (merged[-1][0], seg[1], merged[-1][2] + seg[2])
            else:
                merged.append(seg)
        sky = merged
    return pos


def build_sheet(assets, folder, cw, ch, kind, frames):
    draw = _draw(kind, folder)
    pictures = []      # distinct trimmed pictures: (img1, img2)
    by_hash = {}
    records = []       # per frame: picture index, trim rect, untrimmed size
    for name, fw, fh, key in frames:
        imgs = [to_pil(common.render(draw, fw, fh, s, key=key)) for s in (1, 2)]
        b1, b2 = _bbox(imgs[0], 1), _bbox(imgs[1], 2)
        if b1 is None and b2 is None:
            raise RuntimeError("%s/%s is empty" % (folder, name))
        bb = (min(b1[0], b2[0]), min(b1[1], b2[1]), max(b1[2], b2[2]), max(b1[3], b2[3]))
        c1 = imgs[0].crop(bb)
        c2 = imgs[1].crop(tuple(v * 2 for v in bb))
        h = hashlib.sha1(c1.tobytes() + c2.tobytes() + repr(c1.size).encode()).hexdigest()
        if h not in by_hash:
            by_hash[h] = len(pictures)
            pictures.append((c1, c2))
        records.append((name, by_hash[h], bb, fw, fh))
    pos = _pack([p[0].size for p in pictures], cw, ch)
    sheet1 = Image.new("RGBA", (cw, ch), (0, 0, 0, 0))
    sheet2 = Image.new("RGBA", (cw * 2, ch * 2), (0, 0, 0, 0))
    for (c1, c2), (x, y) in zip(pictures, pos):
        sheet1.paste(c1, (x, y))
        sheet2.paste(c2, (x * 2, y * 2))
    out = os.path.join(assets, "images", "levels", folder)
    os.makedirs(out, exist_ok=True)
    sheet1.save(os.path.join(out, "sprite.png"), optimize=True)
    sheet2.save(os.path.join(out, "sprite@2x.png"), optimize=True)
    for scale, fname in ((1, "sprite.json"), (2, "sprite@2x.json")):
        fr = []
        for name, pi, bb, fw, fh in records:
            x, y = pos[pi]
            w, h = bb[2] - bb[0], bb[3] - bb[1]
            rec = {"x": x * scale, "y": y * scale, "width": w * scale, "height": h * scale}
            if (bb[0], bb[1], w, h) != (0, 0, fw, fh):
                rec.update({"sourceX": bb[0] * scale, "sourceY": bb[1] * scale,
                            "sourceWidth": fw * scale, "sourceHeight": fh * scale})
            fr.append(rec)
        desc = {"sheet": {"frames": fr, "sheetContentWidth": cw * scale,
                          "sheetContentHeight": ch * scale},
                "frameIndex": {r[0]: i + 1 for i, r in enumerate(records)}}
        with open(os.path.join(out, fname), "w") as f:
            json.dump(desc, f, indent=1)
            f.write("\n")
    return {"width": cw, "height": ch, "frames": len(frames)}, sheet1
