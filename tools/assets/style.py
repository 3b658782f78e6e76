"""Shared look of every picture: level palette, outline rule and colour helpers.

Both picture generators import this so that one palette and one outline rule hold
across the game. Colours are (r, g, b) in 0..255.
"""

# Level colour: the colour of the level's question texts; fruit, ground accents and
# text images lean on it.
LEVEL_COLOUR = {
    1: (246, 146, 30),   # orange, cherries
    2: (0, 174, 239),    # blue, pear (its numbers are brown)
    3: (2, 151, 64),     # green, orange
    4: (235, 183, 1),    # yellow, lemon
    5: (205, 74, 151),   # pink, peach
    6: (154, 106, 176),  # purple, plum
    7: (102, 156, 211),  # sky blue, blueberries
    8: (152, 187, 21),   # lime, green apple
}

LEVEL_FRUIT = {1: "cherry", 2: "pear", 3: "orange", 4: "lemon",
               5: "peach", 6: "plum", 7: "blueberry", 8: "apple"}

# Outline width in pixels at 1x; multiply by the render scale (2 at @2x).
OUTLINE_1X = 3

SKY_TOP = (92, 178, 238)
GRASS = (120, 196, 72)
GRASS_DARK = (78, 150, 52)
WHITE = (255, 255, 255)
TEXT_DARK = (70, 45, 30)


def clamp(v):
    return max(0, min(255, int(round(v))))


def darker(c, f=0.62):
    """Outline tone: a darker shade of the fill, never pure black."""
    return tuple(clamp(x * f) for x in c)


def lighter(c, f=0.45):
    """Highlight tone: the fill mixed towards white."""
    return tuple(clamp(x + (255 - x) * f) for x in c)


def mix(a, b, t):
    return tuple(clamp(x + (y - x) * t) for x, y in zip(a, b))


def hexc(c):
    return "#%02x%02x%02x" % tuple(c)


def cairo_rgb(c, alpha=1.0):
    """Arguments for cairo's set_source_rgba."""
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, alpha)
