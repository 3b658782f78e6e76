#!/usr/bin/python3
"""Lay the rendered pictures out the way the scenes place them, for checking by eye.

    /usr/bin/python3 tools/assets/art_scene/preview.py [OUT.png]

Composes the eight level scenes (sky, ground, tree, three fruits with numbers, a
question cloud, the character on the ground), the start screen and the level chooser
at half size, side by side. Not shipped; run after make.py.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ASSETS = os.path.abspath(os.path.join(HERE, "..", "..", "..", "assets"))

import catalog  # noqa: E402

# (image, x, top, anchor) per level, back to front; anchor "l" left edge, "c" centre x
SCENE = {
    1: [("level1/base", 0, 1085, "l"), ("level1/flower1", 70, 1003, "c"), ("level1/flower2", 620, 1032, "c"),
        ("level1/inFrontFlowers", 50, 1064, "l"), ("level1/treeTop", 387, 550, "c"),
        ("level1/treeTrunk", 387, 810, "c"), ("level1/frontGrass", 190, 1149, "l")],
    2: [("level2/base", 0, 986, "l"), ("level2/flower1", 93, 1080, "c"), ("level2/flower2", 608, 1085, "c"),
        ("level2/treeTop", 380, 552, "c"), ("level2/treeTrunk", 401, 763, "c"), ("level2/frontGrass", 0, 1140, "l")],
    3: [("level3/base", 0, 1050, "l"), ("level3/flower1", 270, 1110, "c"), ("level3/treeTrunk", 401, 850, "c"),
        ("level3/treeTop", 380, 545, "c"), ("level3/frontGrass", 0, 1110, "l")],
    4: [("level4/base", 0, 1025, "l"), ("level4/treeTop", 380, 552, "c"), ("level4/treeTrunk", 380, 713, "c"),
        ("level4/frontGrass", 170, 1120, "l")],
    5: [("level5/base", 0, 1050, "l"), ("level5/flower1", 270, 1110, "c"), ("level5/treeTop", 380, 545, "c"),
        ("level5/treeTrunk", 401, 745, "c"), ("level5/frontGrass", 0, 1110, "l")],
    6: [("level4/base", 0, 1025, "l"), ("level6/treeTop", 390, 532, "c"), ("level6/treeTrunk", 390, 733, "c"),
        ("level4/frontGrass", 170, 1120, "l")],
    7: [("level2/base", 0, 986, "l"), ("level2/flower1", 93, 1080, "c"), ("level2/flower2", 608, 1085, "c"),
        ("level7/treeTop", 380, 552, "c"), ("level7/treeTrunk", 401, 783, "c"), ("level2/frontGrass", 0, 1140, "l")],
    8: [("level8/base", 0, 1085, "l"), ("level8/flower1", 70, 1003, "c"), ("level8/flower2", 620, 1032, "c"),
        ("level8/inFrontFlowers", 50, 1064, "l"), ("level8/treeTrunk", 397, 930, "c"),
        ("level8/treeTop", 387, 540, "c"), ("level8/frontGrass", 190, 1149, "l")],
}
FRUITS = {1: [(200, 720), (330, 600), (480, 690)], 2: [(227, 735), (327, 637), (461, 684)],
          3: [(207, 735), (337, 607), (461, 714)], 4: [(187, 685), (317, 587), (481, 664)],
          5: [(227, 705), (367, 587), (481, 744)], 6: [(197, 755), (286, 557), (445, 720)],
          7: [(222, 725), (326, 587), (455, 680)], 8: [(232, 735), (326, 617), (455, 710)]}


def img(rel):
    return Image.open(os.path.join(ASSETS, "images", rel)).convert("RGBA")


def paste(canvas, im, x, y):
    canvas.alpha_composite(im, (int(round(x)), int(round(y))))


def font(size):
    for f in ("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"):
        if os.path.exists(f):
            return ImageFont.truetype(f, size)
    return ImageFont.load_default()


def level_scene(lv):
    c = img("levels/level%d/background.png" % lv)
    cloud = img("clouds/cloud.png")
    for x, y in ((60, 560), (420, 640), (250, 820)):
        paste(c, cloud, x, y)
    for name, x, top, anchor in SCENE[lv]:
        im = img("levels/%s.png" % name)
        paste(c, im, x - (im.width / 2 if anchor == "c" else 0), top)
    fr = img("levels/level%d/fruit.png" % lv)
    d = ImageDraw.Draw(c)
    f = font(50)
    col = catalog.FRUIT_TEXT[lv]
    for i, (x, y) in enumerate(FRUITS[lv]):
        paste(c, fr, x, y)
        t = str([7, 12, 154][i] if lv == 8 else [3, 12, 9][i])
        cx, cy = x + fr.width / 2, y + fr.height / 2 + 10 + catalog.FRUIT_TEXT_SHIFT[lv]
        d.text((cx, cy), t, fill=col, font=f, anchor="mm")
    clouds = [cl for cl in catalog.CLOUDS if cl[0] == lv and cl[2] < 700]
    if clouds:
        q = img("levels/level%d/%s" % (lv, clouds[0][1]))
        for k, (x, y) in enumerate(((40, 190), (284, 250), (528, 190))):
            paste(c, q, x, y)
            d.text((x + q.width / 2, y + q.height / 2 - 5), ["4+3", "12+5", "9-6"][k],
                   fill=tuple(catalog_colour(lv)), font=font(60), anchor="mm")
    # the character where it lands
    sheet = img("levels/spriteLevel%d/sprite.png" % lv)
    import json
    with open(os.path.join(ASSETS, "images/levels/spriteLevel%d/sprite.json" % lv)) as fh:
        desc = json.load(fh)
    for idx, (x, cy) in ((1, (120, 1030)), (6, (600, 1100))):
        fr_ = desc["sheet"]["frames"][idx - 1]
        piece = sheet.crop((fr_["x"], fr_["y"], fr_["x"] + fr_["width"], fr_["y"] + fr_["height"]))
        sw, sh = fr_.get("sourceWidth", fr_["width"]), fr_.get("sourceHeight", fr_["height"])
        paste(c, piece, x - sw / 2 + fr_.get("sourceX", 0), cy - sh / 2 + fr_.get("sourceY", 0))
    return c


def catalog_colour(lv):
    sys.path.insert(0, os.path.join(HERE, ".."))
    import style
    return style.LEVEL_COLOUR[lv]


def start_scene():
    c = img("sceneStart/backgroundGradient.png")
    cloud = img("clouds/cloud.png")
    for x, y in ((300, 120), (520, 420), (40, 700)):
        paste(c, cloud, x, y)
    paste(c, img("sceneStart/baloonTop.png"), 22, 0)
    for name, x, top, anchor in (("levels/level2/base", 0, 950, "l"), ("levels/level2/flower2", 280, 1030, "c"),
                                 ("levels/level2/flower1", 650, 1045, "c"), ("sceneStart/tree", 380, 440, "c"),
                                 ("sceneStart/lawn", 0, 1096, "l")):
        im = img(name + ".png")
        paste(c, im, x - (im.width / 2 if anchor == "c" else 0), top)
    ft = img("sceneStart/footer.png")
    paste(c, ft, (768 - ft.width) / 2, 1366 - 50)
    d = ImageDraw.Draw(c)
    for y in (530, 620, 705):
        d.rounded_rectangle((220, y, 547, y + 70), 30, fill=(246, 146, 30))
    return c


def chooser_scene():
    c = img("sceneStart/backgroundGradient.png")
    tree = img("sceneChooseLevel/treeAndGround.png")
    paste(c, tree, 0, 300)
    spots = [(261, 36), (409, 61), (461, 201), (471, 372), (329, 414), (182, 366), (195, 217), (319, 197)]
    for lv, (x, y) in enumerate(spots, 1):
        paste(c, img("sceneChooseLevel/level%dimage.png" % lv), x, 300 + y)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "preview.png")
    scenes = [level_scene(lv) for lv in range(1, 9)] + [start_scene(), chooser_scene()]
    k = 0.5
    tw, th = int(768 * k), int(1366 * k)
    sheet = Image.new("RGBA", (tw * 5 + 40, th * 2 + 10), (40, 40, 40, 255))
    for i, s in enumerate(scenes):
        s = s.resize((tw, th), Image.LANCZOS)
        sheet.alpha_composite(s, ((i % 5) * (tw + 10), (i // 5) * (th + 10)))
    sheet.convert("RGB").save(out)
    print("preview.py: wrote", out)


if __name__ == "__main__":
    main()
