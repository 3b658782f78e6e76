"""Every picture this generator makes: path (under assets/), 1x size and how to draw it.

Sizes and paths are the ones the game's code places; the drawing functions live in
the other modules of this folder and are looked up by the `kind` field.
"""

# Level scenery: (file, width, height) per level folder. Levels 6 and 7 reuse the
# ground of levels 4 and 2, so their folders only hold a tree, a sky and fruit.
GROUND = {
    1: [("base.png", 768, 283), ("flower1.png", 64, 75), ("flower2.png", 54, 82),
        ("inFrontFlowers.png", 606, 71), ("frontGrass.png", 405, 53)],
    2: [("base.png", 768, 221), ("flower1.png", 86, 93), ("flower2.png", 70, 84),
        ("frontGrass.png", 768, 226)],
    3: [("base.png", 768, 149), ("flower1.png", 28, 73), ("frontGrass.png", 768, 259)],
    4: [("base.png", 768, 340), ("frontGrass.png", 426, 79)],
    5: [("base.png", 768, 149), ("flower1.png", 28, 73), ("frontGrass.png", 768, 259)],
    8: [("base.png", 768, 283), ("flower1.png", 64, 75), ("flower2.png", 54, 82),
        ("inFrontFlowers.png", 606, 71), ("frontGrass.png", 405, 53)],
}

# Tree parts per level: top, glow, trunk sizes.
TREES = {
    1: ((502, 434), (502, 434), (202, 384)),
    2: ((508, 441), (508, 440), (128, 431)),
    3: ((511, 403), (511, 403), (244, 332)),
    4: ((503, 426), (503, 426), (314, 469)),
    5: ((490, 457), (490, 457), (137, 445)),
    6: ((586, 483), (586, 483), (100, 448)),
    7: ((479, 451), (479, 451), (108, 414)),
    8: ((496, 420), (496, 420), (195, 254)),
}

# Whether the trunk is drawn in front of the tree top (then its branches show over the leaves).
TRUNK_IN_FRONT = {1: True, 2: True, 3: False, 4: True, 5: True, 6: True, 7: True, 8: False}

FRUIT = {1: (101, 149), 2: (85, 118), 3: (102, 139), 4: (89, 122),
         5: (88, 130), 6: (117, 124), 7: (90, 114), 8: (108, 114)}
FRUIT_FULL_LEVELS = (3, 5)
# Colour the game writes the number in, per level fruit.
FRUIT_TEXT = {1: (255, 255, 255), 2: (137, 93, 58), 3: (255, 255, 255), 4: (255, 255, 255),
              5: (255, 255, 255), 6: (255, 255, 255), 7: (255, 255, 255), 8: (255, 255, 255)}
# Where the game centres the number: half height + 10 + the level's text shift.
FRUIT_TEXT_SHIFT = {1: 12, 2: 0, 3: 15, 4: -5, 5: 8, 6: 8, 7: 0, 8: 0}

# Level chooser pictures (the fruit of each level, a little different in size).
CHOOSER_FRUIT = {1: (100, 150), 2: (85, 119), 3: (102, 141), 4: (89, 123),
                 5: (88, 117), 6: (117, 125), 7: (90, 115), 8: (108, 116)}

# Question clouds the game writes a sum into: (level, file, w, h).
CLOUDS = [
    (1, "screenBCloud.png", 200, 113), (1, "screenCCloud.png", 727, 183),
    (2, "screenAcloud.png", 190, 128), (2, "screenBcloud.png", 237, 134),
    (2, "screenCcloud.png", 208, 130),
    (3, "screenACloud.png", 200, 128), (3, "screenBCloud.png", 222, 130),
    (3, "screenCCloud.png", 727, 183),
    (4, "screenACloud.png", 190, 128), (4, "screenBCloud.png", 237, 135),
    (4, "screenCCloud.png", 237, 135),
    (5, "screenACloud.png", 200, 128), (5, "screenBCloud.png", 222, 130),
    (5, "screenCCloud.png", 727, 183),
    (6, "screenACloud.png", 190, 128), (6, "screenBCloud.png", 237, 135),
    (6, "screenCCloud.png", 237, 135),
    (7, "screenACloud.png", 237, 135), (7, "screenCCloud.png", 727, 183),
    (8, "screenACloud.png", 222, 130), (8, "screenBCloud.png", 237, 135),
    (8, "screenCCloud.png", 727, 183),
]

SKY_SIZE = (768, 1366)


def image_list():
    """[(path, w, h, kind, params)] for every single picture (sheets are separate)."""
    out = []
    for lv in range(1, 9):
        d = "images/levels/level%d/" % lv
        out.append((d + "background.png", 768, 1366, "sky", {"level": lv}))
        fw, fh = FRUIT[lv]
        out.append((d + "fruit.png", fw, fh, "fruit", {"level": lv, "patch": True}))
        if lv in FRUIT_FULL_LEVELS:
            out.append((d + "fruit_full.png", fw, fh, "fruit", {"level": lv, "patch": False}))
        (tw, th), (gw, gh), (kw, kh) = TREES[lv]
        out.append((d + "treeTop.png", tw, th, "treetop", {"level": lv}))
        out.append((d + "treeTopGlow.png", gw, gh, "treeglow", {"level": lv}))
        out.append((d + "treeTrunk.png", kw, kh, "trunk", {"level": lv}))
        for name, w, h in GROUND.get(lv, []):
            kind = {"base.png": "base", "frontGrass.png": "frontgrass",
                    "inFrontFlowers.png": "flowerrow"}.get(name, "flower")
            out.append((d + name, w, h, kind, {"level": lv, "name": name}))
        cw, ch = CHOOSER_FRUIT[lv]
        out.append(("images/sceneChooseLevel/level%dimage.png" % lv, cw, ch, "fruit",
                    {"level": lv, "patch": False}))
    for lv, name, w, h in CLOUDS:
        out.append(("images/levels/level%d/%s" % (lv, name), w, h, "qcloud",
                    {"level": lv, "name": name}))
    d = "images/levels/level1/"
    out.append((d + "bee.png", 45, 48, "icon", {"what": "bee"}))
    out.append((d + "bird.png", 45, 48, "icon", {"what": "bird"}))
    out.append((d + "butterfly.png", 45, 48, "icon", {"what": "butterfly"}))
    c = "images/levels/common/"
    out.append((c + "flower1.png", 46, 44, "petal", {"n": 1}))
    out.append((c + "flower2.png", 26, 26, "petal", {"n": 2}))
    out.append((c + "flower3.png", 28, 27, "petal", {"n": 3}))
    out.append((c + "needswork-mask.png", 460, 65, "mask", {}))
    s = "images/levels/screenImprovedScore/"
    out.append((s + "Background.jpg", 768, 1800, "storysky", {}))
    out.append((s + "cloud.png", 90, 48, "cloud", {}))
    out.append((s + "baloonLarge.png", 331, 600, "bigballoon", {}))
    out.append(("images/clouds/cloud.png", 132, 72, "cloud", {}))
    st = "images/sceneStart/"
    out.append((st + "backgroundGradient.png", 768, 1366, "sky", {"level": 0}))
    out.append((st + "baloonTop.png", 237, 262, "topballoon", {}))
    out.append((st + "footer.png", 392, 16, "footer", {}))
    out.append((st + "lawn.png", 768, 275, "lawn", {}))
    out.append((st + "tree.png", 606, 771, "starttree", {}))
    out.append(("images/sceneChooseLevel/treeAndGround.png", 768, 1100, "choosertree", {}))
    return out
