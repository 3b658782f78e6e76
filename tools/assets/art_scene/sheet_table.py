"""Frame tables of every sprite sheet: names in index order, untrimmed sizes, and
which drawing each frame shows (frames that show the same drawing are packed once).

Each frame is (name, width, height, picture), where picture is a key handed to the
sheet's drawing function; equal keys share one packed rectangle.
"""

WAVE_PREFIX = {1: None, 2: None, 3: "waving_0005s", 4: "waving_0001s", 5: "waving_0003s",
               6: "waving_0002s", 7: "waving_0004s", 8: "waving_0000s"}
WALK_WIDTH = {1: 120, 2: 120, 3: 120, 4: 142, 5: 120, 6: 142, 7: 120, 8: 142}


def character_frames(level):
    if level == 2:
        jump = ["jump_%04d_%d" % (i, i + 1) for i in range(5)]
        walk = ["walk_0000_1", "walk_0001_2"]
        wave = ["wave_0006s_0000_2", "wave_0006s_0001_1"]
    else:
        jump = ["jumping_%04d_%d" % (i, i + 1) for i in range(5)]
        walk = (["walking_0000_2", "walking_0001_1"] if level == 5
                else ["walking_0000_1", "walking_0001_2"])
        if level == 1:
            wave = ["waving_0007s_0000_cherry-2", "waving_0007s_0001_cherry-1"]
        else:
            p = WAVE_PREFIX[level]
            wave = [p + "_0000_2", p + "_0001_1"]
    ww = WALK_WIDTH[level]
    # The jump reads 1-2-3-2-1: frames 4 and 5 show the pictures of 2 and 1.
    poses = ["stand", "crouch", "air", "crouch", "stand"]
    frames = [(n, 150, 300, ("jump", p)) for n, p in zip(jump, poses)]
    frames += [(walk[0], ww, 200, ("walk", 0)), (walk[1], ww, 200, ("walk", 1))]
    frames += [(wave[0], 125, 179, ("wave", 0)), (wave[1], 125, 179, ("wave", 1))]
    return frames


def sheets():
    """[(folder, content_w, content_h, kind, frames)]"""
    out = []
    out.append(("spriteBaloonSmall", 512, 512, "smallballoon", [
        ("baloonSmallBlue_0000_2", 116, 180, ("blue", 0)),
        ("baloonSmallBlue_0001_1", 116, 180, ("blue", 1)),
        ("baloonSmallGreen_0000_2", 200, 200, ("green", 0)),
        ("baloonSmallGreen_0001_1", 200, 200, ("green", 1)),
        ("baloonSmallPruple_0000_2", 200, 200, ("purple", 0)),
        ("baloonSmallPruple_0001_1", 200, 200, ("purple", 1)),
    ]))
    # Wings up, level, down; the flight bounces 1-2-3-2-1-2.
    bee_pics = [0, 1, 2, 1, 0, 1]
    out.append(("spriteBee", 256, 256, "bee",
                [("bee_%04d_%d" % (i, i + 1), 124, 124, p) for i, p in enumerate(bee_pics)]))
    out.append(("spriteBird", 256, 512, "bird",
                [("bird_%04d_%d" % (i, 8 - i), 150, 150, i) for i in range(8)]))
    out.append(("spriteButterfly", 128, 256, "butterfly", [
        ("pink_0000_2", 37, 49, ("pink", 0)), ("pink_0001_1", 50, 48, ("pink", 1)),
        ("purple_0000_purple-butterfly-2", 57, 57, ("purple", 0)),
        ("purple_0001_purple-butterfly-1", 57, 57, ("purple", 1)),
        ("white_0000_2", 57, 57, ("white", 0)), ("white_0001_1", 57, 57, ("white", 1)),
        ("yellow_0000_2", 57, 57, ("yellow", 0)), ("yellow_0001_1", 57, 57, ("yellow", 1)),
    ]))
    # Two pictures of one paper scrap (face-on and edge-on), shown at five places.
    conf = [0, 1, 0, 1, 0]
    out.append(("spriteConfetti", 32, 64, "confetti",
                [("confetti_%04d_%d" % (i, 5 - i), 52, 58, (p, i)) for i, p in enumerate(conf)]))
    for lv in range(1, 9):
        out.append(("spriteLevel%d" % lv, 512, 512, "character", character_frames(lv)))
    ps = []
    bal = {"blue": (85, 163), "red": (94, 167), "yellow": (102, 170)}
    for col in ("blue", "red", "yellow"):
        w, h = bal[col]
        ps += [("baloon-%s_0000_1" % col, w, h, ("balloon", col, 0)),
               ("baloon-%s_0001_2" % col, w, h, ("balloon", col, 1))]
    conf_sizes = [(12, 6), (14, 8), (16, 9), (18, 10), (13, 13), (15, 11), (17, 7)]
    for i, (w, h) in enumerate(conf_sizes):
        ps.append(("confetti_%04d_Layer-%d" % (i, 7 - i), w, h, ("confetti", i)))
    stre = {"blue": (80, 163), "orange": (110, 196), "red": (142, 227)}
    for col in ("blue", "orange", "red"):
        w, h = stre[col]
        ps += [("streamer-%s_0000_1" % col, w, h, ("streamer", col, 0)),
               ("streamer-%s_0001_2" % col, w, h, ("streamer", col, 1))]
    out.append(("spritePerfectScore", 512, 512, "perfect", ps))
    out.append(("spriteStar", 256, 512, "star",
                [("star_0000_2", 170, 170, 0), ("star_0001_1", 170, 170, 1)]))
    return out
