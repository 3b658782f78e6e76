#!/usr/bin/python3
"""Home-screen icons of the page (web/icons/icon-192.png, icon-512.png) from the game's own
art: level 1's fruit on the start screen's sky. Run from anywhere; needs Debian's python3-pil."""
from pathlib import Path

from PIL import Image

ROOT = Path(__file__).resolve().parents[2]
IMAGES = ROOT / "assets" / "images"
OUT = ROOT / "web" / "icons"


def icon(size: int) -> Image.Image:
    sky = Image.open(IMAGES / "sceneStart" / "backgroundGradient@2x.png").convert("RGBA")
    # The upper part of the sky, square, as the backdrop.
    side = min(sky.width, sky.height // 2)
    sky = sky.crop(((sky.width - side) // 2, 0, (sky.width + side) // 2, side)).resize((size, size), Image.LANCZOS)
    fruit = Image.open(IMAGES / "levels" / "level1" / "fruit@2x.png").convert("RGBA")
    box = fruit.getbbox() or (0, 0, fruit.width, fruit.height)
    fruit = fruit.crop(box)
    # Inside the safe zone of maskable icons (the middle 80 %).
    scale = 0.62 * size / max(fruit.width, fruit.height)
    fruit = fruit.resize((max(1, round(fruit.width * scale)), max(1, round(fruit.height * scale))), Image.LANCZOS)
    sky.alpha_composite(fruit, ((size - fruit.width) // 2, (size - fruit.height) // 2))
    return sky.convert("RGB")


def main() -> None:
    OUT.mkdir(parents=True, exist_ok=True)
    for size in (192, 512):
        icon(size).save(OUT / f"icon-{size}.png", optimize=True)
        print(f"web/icons/icon-{size}.png")


if __name__ == "__main__":
    main()
