#!/usr/bin/python3
"""Home-screen icons of the page (web/icons/icon-192.png, icon-512.png) from the game's own
art: level 1's fruit on the start screen's sky, with the sky's pale sun. Both are maskable: a
launcher may cut them to any shape that holds the middle circle of 80 % of the side, so the
fruit and the sun's disc stand inside it (checked here: the script fails otherwise). Run from
anywhere; needs Debian's python3-pil."""
import math
import sys
from pathlib import Path

from PIL import Image, ImageDraw

ROOT = Path(__file__).resolve().parents[2]
IMAGES = ROOT / "assets" / "images"
OUT = ROOT / "web" / "icons"


SAFE = 0.4  # radius of a maskable icon's safe circle, in sides
# The sun, in sides: up on the left, clear of the fruit's leaf on the right.
SUN_X, SUN_Y, SUN_R, GLOW_R = 0.29, 0.27, 0.075, 0.24
SUN = (255, 244, 190)
GLOW = (255, 250, 220)


def sun(size: int) -> Image.Image:
    """The sky's sun as the scenery draws it: a pale disc in a soft glow (drawn 4x, scaled down)."""
    big = size * 4
    layer = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    px = layer.load()
    cx, cy, glow = SUN_X * big, SUN_Y * big, GLOW_R * big
    for y in range(max(0, int(cy - glow)), min(big, int(cy + glow) + 1)):
        for x in range(max(0, int(cx - glow)), min(big, int(cx + glow) + 1)):
            d = math.hypot(x - cx, y - cy) / glow
            if d < 1:
                px[x, y] = (*GLOW, round(255 * 0.55 * (1 - d) ** 2))
    disc = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    r = SUN_R * big
    ImageDraw.Draw(disc).ellipse((cx - r, cy - r, cx + r, cy + r), fill=(*SUN, 255))
    layer.alpha_composite(disc)
    return layer.resize((size, size), Image.LANCZOS)


def icon(size: int) -> Image.Image:
    sky = Image.open(IMAGES / "sceneStart" / "backgroundGradient@2x.png").convert("RGBA")
    # The upper part of the sky's left edge, where it is a plain gradient, stretched square.
    side = min(sky.width, sky.height // 2)
    sky = sky.crop((0, 0, 8, side)).resize((size, size), Image.LANCZOS)
    sky.alpha_composite(sun(size))
    fruit = Image.open(IMAGES / "levels" / "level1" / "fruit@2x.png").convert("RGBA")
    box = fruit.getbbox() or (0, 0, fruit.width, fruit.height)
    fruit = fruit.crop(box)
    scale = 0.6 * size / max(fruit.width, fruit.height)
    fruit = fruit.resize((max(1, round(fruit.width * scale)), max(1, round(fruit.height * scale))), Image.LANCZOS)
    at = ((size - fruit.width) // 2, (size - fruit.height) // 2)
    outside = farthest(fruit, at, size)
    if outside > SAFE:
        sys.exit(f"make_icons: the fruit reaches {outside:.3f} of the side from the middle, outside the safe circle")
    sky.alpha_composite(fruit, at)
    return sky.convert("RGB")


def farthest(layer: Image.Image, at: tuple, size: int) -> float:
    """How far from the icon's middle, in sides, the layer's visible pixels reach."""
    alpha = layer.getchannel("A").load()
    reach = 0.0
    for y in range(layer.height):
        for x in range(layer.width):
            if alpha[x, y] > 64:
                reach = max(reach, math.hypot(at[0] + x + 0.5 - size / 2, at[1] + y + 0.5 - size / 2) / size)
    return reach


def main() -> None:
    if math.hypot(SUN_X - 0.5, SUN_Y - 0.5) + SUN_R > SAFE:
        sys.exit("make_icons: the sun's disc stands outside the safe circle")
    OUT.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        icon(size).save(OUT / f"icon-{size}.png", optimize=True)
        print(f"web/icons/icon-{size}.png")


if __name__ == "__main__":
    main()
