"""The fill-in number sentences as the game reads them aloud ("read every question aloud"), to
measure the voice of sentences by: their words, the clips they are read from and how long they
take with the game's breath between two clips (Sound::kSentenceGapMs and the frame its
completion waits for).

    sample(seed)            -> [(level, ["6", "plus", "what", "minus", "9", "equals", "3"]), ...]
    seconds(items, length)  -> how long the sentence sounds, breaths included
"""

import random

# The breath between two clips of a sentence as the game plays it (seconds).
GAP = 0.2
# What the sentences are to come out at, in words a minute with the breaths (the median of
# a sample; the words are those a listener hears, "twenty-seven" being two).
WPM = (130, 150)


def _level1(r):
    s, d = r.randint(2, 30), r.randint(2, 9)
    return [str(s), "what", str(s + 2 * d), str(s + 3 * d), str(s + 4 * d)]


def _level3(r):
    return [str(r.randint(10, 49)), "plus", "what", "equals", str(r.randint(50, 89))]


def _level5(r):
    return [str(r.randint(50, 89)), "minus", "what", "equals", str(r.randint(10, 40))]


def _three(r, lo, hi):
    while True:
        a, b, c = (r.randint(lo, hi) for _ in range(3))
        o1, o2 = r.choice("+-"), r.choice("+-")
        t = a + (b if o1 == "+" else -b) + (c if o2 == "+" else -c)
        if t >= 0:
            sign = {"+": "plus", "-": "minus"}
            return [str(a), sign[o1], "what", sign[o2], str(c), "equals", str(t)]


def sample(seed=7, per_level=30, levels=(1, 3, 5, 7, 8)):
    """per_level sentences of each level, drawn as the game draws them."""
    r = random.Random(seed)
    make = {1: _level1, 3: _level3, 5: _level5,
            7: lambda r: _three(r, 1, 9), 8: lambda r: _three(r, 10, 33)}
    return [(level, make[level](r)) for level in levels for _ in range(per_level)]


def clip(item):
    """The clip under voiceovers/ that reads one item: the quick set, or the usual number
    file beyond 99."""
    if item.isdigit() and int(item) > 99:
        return f"numbers/{item}.mp3"
    return f"sentence/{item}.mp3"


def seconds(items, length):
    """length(clip under voiceovers/) -> seconds; the sentence with its breaths."""
    return sum(length(clip(i)) for i in items) + GAP * (len(items) - 1)


def words_a_minute(n_words, secs):
    return 60.0 * n_words / secs if secs > 0 else 0.0


def median(values):
    v = sorted(values)
    return (v[len(v) // 2] + v[(len(v) - 1) // 2]) / 2 if v else 0.0
