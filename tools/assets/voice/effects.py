"""Synthesised effects and music: soft, warm sounds for small children.
Every function returns a float array at 44.1 kHz, mono, peak about 1."""

import numpy as np

RATE = 44100
A4 = 440.0
NOTE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def hz(name):
    """"C5", "F#4", "Bb3" -> frequency."""
    letter, rest = name[0], name[1:]
    shift = 0
    while rest and rest[0] in "#b":
        shift += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return A4 * 2 ** ((NOTE[letter] + shift + 12 * (octave - 4)) / 12)


def t_axis(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def env_ad(n, attack, decay_tau):
    """Short linear attack then exponential decay (time constant in s)."""
    t = np.arange(n) / RATE
    e = np.exp(-np.maximum(t - attack, 0) / decay_tau)
    a = int(attack * RATE)
    if a > 0:
        e[:a] *= np.linspace(0, 1, a)
    return e


def fade_out(x, seconds):
    n = min(len(x), int(seconds * RATE))
    if n:
        x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def lowpass(x, cutoff):
    """One-pole low-pass, run forwards and backwards (no phase shift)."""
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = x.copy()
    for _ in range(2):
        out = np.empty_like(y)
        acc = 0.0
        for i, v in enumerate(y):
            acc = (1 - a) * v + a * acc
            out[i] = acc
        y = out[::-1]
    return y


def resonator(x, freq, bw):
    """Two-pole resonant band-pass (a formant)."""
    r = np.exp(-np.pi * bw / RATE)
    c1 = 2 * r * np.cos(2 * np.pi * freq / RATE)
    c2 = -r * r
    g = 1 - r
    y = np.zeros_like(x)
    y1 = y2 = 0.0
    for i, v in enumerate(x):
        y0 = g * v + c1 * y1 + c2 * y2
        y[i] = y0
        y2, y1 = y1, y0
    return y


def resonator_sweep(x, freqs, bw):
    """resonator() whose centre frequency follows freqs sample by sample."""
    r = np.exp(-np.pi * bw / RATE)
    g = 1 - r
    y = np.zeros_like(x)
    y1 = y2 = 0.0
    c1s = 2 * r * np.cos(2 * np.pi * np.asarray(freqs) / RATE)
    for i, v in enumerate(x):
        y0 = g * v + c1s[i] * y1 - r * r * y2
        y[i] = y0
        y2, y1 = y1, y0
    return y


def normalise(x, peak=1.0):
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


# --- instruments ----------------------------------------------------------

def marimba(freq, seconds=0.6, vel=1.0):
    t = t_axis(seconds)
    # Tuned bar: the fundamental rings, the 4th and 10th partials die quickly.
    x = (np.sin(2 * np.pi * freq * t) * np.exp(-t / 0.22)
         + 0.35 * np.sin(2 * np.pi * 3.93 * freq * t) * np.exp(-t / 0.05)
         + 0.12 * np.sin(2 * np.pi * 9.2 * freq * t) * np.exp(-t / 0.015))
    x *= env_ad(len(t), 0.002, 10.0)
    return fade_out(vel * x, 0.05)


def glock(freq, seconds=0.9, vel=1.0):
    t = t_axis(seconds)
    x = (np.sin(2 * np.pi * freq * t) * np.exp(-t / 0.45)
         + 0.3 * np.sin(2 * np.pi * 2.76 * freq * t) * np.exp(-t / 0.12)
         + 0.12 * np.sin(2 * np.pi * 5.40 * freq * t) * np.exp(-t / 0.05))
    x *= env_ad(len(t), 0.001, 10.0)
    return fade_out(vel * x, 0.08)


def bass(freq, seconds=0.45, vel=1.0):
    t = t_axis(seconds)
    x = (np.sin(2 * np.pi * freq * t) + 0.3 * np.sin(2 * np.pi * 2 * freq * t)
         + 0.1 * np.sin(2 * np.pi * 3 * freq * t))
    x *= env_ad(len(t), 0.006, 0.18)
    return fade_out(vel * x, 0.06)


def shaker(seconds=0.07, vel=1.0, seed=0):
    rng = np.random.default_rng(seed)
    n = int(seconds * RATE)
    noise = rng.standard_normal(n)
    # Airy band of 3 to 9 kHz: difference of two low-passes (nothing hissy above).
    band = lowpass(noise, 9000) - lowpass(noise, 3000)
    return vel * band * env_ad(n, 0.004, 0.018)


def mix_into(buf, sound, at_s, wrap=False):
    """Adds sound to buf at at_s; with wrap, what runs past the end comes
    back in at the start (the buffer is a loop)."""
    start = int(round(at_s * RATE))
    n = len(buf)
    if wrap:
        idx = (start + np.arange(len(sound))) % n
        np.add.at(buf, idx, sound)
    else:
        end = min(n, start + len(sound))
        if end > start:
            buf[start:end] += sound[:end - start]
    return buf


# --- effects --------------------------------------------------------------

def button_click():
    t = t_axis(0.07)
    # A soft wooden tick: a damped mid tone with a little body underneath.
    x = (np.sin(2 * np.pi * 1800 * t) * np.exp(-t / 0.006)
         + 0.6 * np.sin(2 * np.pi * 620 * t) * np.exp(-t / 0.012))
    x *= env_ad(len(t), 0.0015, 10)
    return normalise(fade_out(x, 0.02), 0.6)


def squeak():
    """One springy squeak, 0.3 s long in all so three in a row fit the three
    0.3 s passes of the jump."""
    total = np.zeros(int(0.3 * RATE))
    t = t_axis(0.16)
    f = 700 + 1000 * (t / t[-1]) ** 0.7 + 60 * np.sin(2 * np.pi * 28 * t)
    phase = 2 * np.pi * np.cumsum(f) / RATE
    x = np.sin(phase) + 0.2 * np.sin(2 * phase)
    x *= env_ad(len(t), 0.01, 0.08)
    x = fade_out(x, 0.03)
    total[:len(x)] = x
    return normalise(total, 0.55)


def correct_pop():
    t = t_axis(0.09)
    # Bubble pop: a quick upward chirp...
    f = 350 + 1100 * (t / t[-1]) ** 0.5
    pop = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env_ad(len(t), 0.002, 0.03)
    out = np.zeros(int(0.45 * RATE))
    mix_into(out, pop, 0)
    # ...then a bright two-note chime on top.
    mix_into(out, glock(hz("E6"), 0.35, 0.45), 0.04)
    mix_into(out, glock(hz("G6"), 0.32, 0.4), 0.1)
    return normalise(fade_out(out, 0.08), 0.8)


def wrong_boing():
    """A gentle low "boing": round, wobbly, falling a little. No buzz."""
    t = t_axis(0.55)
    wobble = 1 + 0.06 * np.sin(2 * np.pi * 9 * t) * np.exp(-t / 0.25)
    f = (260 - 80 * (t / t[-1])) * wobble
    phase = 2 * np.pi * np.cumsum(f) / RATE
    x = np.sin(phase) + 0.25 * np.sin(2 * phase) * np.exp(-t / 0.1)
    x *= env_ad(len(t), 0.012, 0.2)
    return normalise(fade_out(x, 0.12), 0.7)


def giggle(seed=3):
    """A child's "hee-hee-hee-hee" from a formant voice: bright breathy
    syllables falling in pitch, under 0.8 s so it ends as the character lands."""
    rng = np.random.default_rng(seed)
    out = np.zeros(int(0.74 * RATE))
    syll = 0.085
    gap = 0.055
    pitches = [520, 490, 470, 440, 410]
    for k, p0 in enumerate(pitches):
        n = int(syll * RATE)
        t = np.arange(n) / RATE
        # Each "hee" rises then falls a little, with a small jitter.
        f0 = p0 * (1 + 0.08 * np.sin(np.pi * t / syll)) * (1 + 0.01 * rng.standard_normal())
        phase = np.cumsum(f0) / RATE
        # Glottal-like pulse train: a sawtooth softened by a low-pass.
        src = 2 * (phase % 1.0) - 1
        src = lowpass(src, 3500)
        breath = 0.35 * rng.standard_normal(n)
        voiced = resonator(src + 0.3 * breath, 380, 90) * 1.0 \
            + resonator(src + 0.3 * breath, 2500, 200) * 0.5 \
            + resonator(src + 0.3 * breath, 3300, 300) * 0.25
        h_noise = resonator(rng.standard_normal(n), 2400, 900) * np.exp(-t / 0.02) * 0.6
        e = np.sin(np.pi * np.minimum(t / syll, 1)) ** 0.6
        x = (voiced * e + h_noise) * (1 - 0.08 * k)
        mix_into(out, x, 0.01 + k * (syll + gap))
    return normalise(fade_out(out, 0.05), 0.7)


# --- fanfares -------------------------------------------------------------

def _phrase(notes, total, instrument=glock, tail=0.2):
    """notes: (time s, note name, velocity[, length s])."""
    out = np.zeros(int(total * RATE))
    for item in notes:
        at, name, vel = item[:3]
        length = item[3] if len(item) > 3 else 0.9
        mix_into(out, instrument(hz(name), length, vel), at)
    return normalise(fade_out(out, tail), 0.8)


def perfect_fanfare():
    """Bright rising arpeggio, a sparkle trill and a full chord: done by 2.7 s,
    before the praise is spoken at 3 s."""
    n = []
    for i, name in enumerate(["C5", "E5", "G5", "C6", "E6", "G6"]):
        n.append((i * 0.11, name, 0.8))
    for i in range(8):
        n.append((0.75 + i * 0.06, "C7" if i % 2 == 0 else "A6", 0.25))
    for name in ["C5", "E5", "G5", "C6"]:
        n.append((1.3, name, 0.6, 1.3))
    out = _phrase(n, 2.7, glock, 0.5)
    bassline = np.zeros_like(out)
    mix_into(bassline, bass(hz("C3"), 1.2, 0.8), 1.3)
    mix_into(bassline, marimba(hz("G3"), 0.4, 0.5), 0.0)
    return normalise(fade_out(out + 0.5 * bassline, 0.5), 0.8)


def good_fanfare():
    n = [(0.0, "G4", 0.7), (0.13, "C5", 0.7), (0.26, "E5", 0.8), (0.45, "G5", 0.9, 1.0),
         (0.95, "E5", 0.5, 1.0), (0.95, "C6", 0.7, 1.0)]
    out = _phrase(n, 2.1, marimba, 0.4)
    sparkle = _phrase([(0.45, "G6", 0.3), (0.95, "C7", 0.25)], 2.1, glock, 0.4)
    return normalise(out + 0.4 * sparkle, 0.8)


def needs_work_tune():
    """Warm and encouraging, not sad: a soft rise, a little turn, and home on
    a plagal "you can do it" cadence."""
    n = [(0.0, "C5", 0.6), (0.22, "D5", 0.6), (0.44, "E5", 0.7, 0.8),
         (0.9, "D5", 0.5), (1.1, "E5", 0.6), (1.3, "G5", 0.7, 1.2),
         (1.3, "C5", 0.35, 1.2), (1.3, "E5", 0.35, 1.2)]
    out = _phrase(n, 2.6, marimba, 0.5)
    low = np.zeros_like(out)
    mix_into(low, bass(hz("F3"), 0.7, 0.6), 0.0)
    mix_into(low, bass(hz("C3"), 1.1, 0.6), 1.3)
    return normalise(fade_out(out + 0.45 * low, 0.5), 0.75)


def improved_fanfare(seed=5):
    """Rising run like the balloon taking off, with an airy whoosh, then a
    bright chord; about 3.6 s, long before the voice at 6 s."""
    n = []
    scale = ["C5", "D5", "E5", "F5", "G5", "A5", "B5", "C6"]
    for i, name in enumerate(scale):
        n.append((0.1 + i * 0.12, name, 0.55 + 0.04 * i, 0.6))
    for name in ["C5", "G5", "C6", "E6"]:
        n.append((1.2, name, 0.55, 1.6))
    n += [(2.0, "G6", 0.3), (2.2, "C7", 0.3), (2.4, "E7", 0.22)]
    out = _phrase(n, 3.6, glock, 0.7)
    rng = np.random.default_rng(seed)
    t = t_axis(1.3)
    noise = rng.standard_normal(len(t))
    # Whoosh: soft noise through a band sweeping upwards, band-limited so it
    # stays airy rather than hissy.
    whoosh = resonator_sweep(lowpass(noise, 6000), 500 + 2500 * (t / t[-1]) ** 1.5, 350)
    whoosh *= np.sin(np.pi * t / t[-1]) ** 2
    whoosh = normalise(whoosh, 0.18)
    mix_into(out, whoosh, 0.05)
    low = np.zeros_like(out)
    mix_into(low, bass(hz("C3"), 1.6, 0.7), 1.2)
    return normalise(fade_out(out + 0.45 * low, 0.7), 0.8)


# --- start-screen tune ----------------------------------------------------

BPM = 120
BEAT_SAMPLES = RATE * 60 // BPM          # 22050: the loop is a whole number of samples
LOOP_BEATS = 32                          # 8 bars of 4/4


def start_tune(seed=11):
    """Eight bars of marimba and glockenspiel over a plucked bass, C G Am F
    twice. Notes whose tails run past the end are wrapped round to the start,
    so the last sample leads into the first exactly as inside the loop."""
    n = BEAT_SAMPLES * LOOP_BEATS
    beat = BEAT_SAMPLES / RATE
    out = np.zeros(n)
    chords = [("C3", ["C5", "E5", "G5"]), ("G2", ["B4", "D5", "G5"]),
              ("A2", ["C5", "E5", "A5"]), ("F2", ["A4", "C5", "F5"])]
    # (beat in bar, note, length in beats) for each of the eight bars.
    melody = [
        [(0, "E5", 1), (1, "G5", 1), (2, "C6", .5), (2.5, "G5", .5), (3, "E5", 1)],
        [(0, "D5", 1), (1, "G5", .5), (1.5, "B5", .5), (2, "D6", 1), (3, "B5", 1)],
        [(0, "C6", 1), (1, "A5", .5), (1.5, "E5", .5), (2, "A5", 1.5), (3.5, "G5", .5)],
        [(0, "F5", 1), (1, "A5", 1), (2, "C6", 1), (3, "A5", 1)],
        [(0, "G5", 1), (1, "E5", .5), (1.5, "G5", .5), (2, "C6", 1), (3, "E6", 1)],
        [(0, "D6", 1.5), (1.5, "B5", .5), (2, "G5", 1), (3, "D5", 1)],
        [(0, "E5", .5), (.5, "A5", .5), (1, "C6", 1), (2, "B5", .5), (2.5, "A5", .5), (3, "G5", 1)],
        [(0, "F5", .5), (.5, "A5", .5), (1, "C6", .5), (1.5, "A5", .5),
         (2, "G5", .5), (2.5, "E5", .5), (3, "D5", .5), (3.5, "B4", .5)],
    ]
    rng = np.random.default_rng(seed)
    for bar in range(8):
        root, triad = chords[bar % 4]
        t0 = bar * 4 * beat
        # Bass on beats 1 and 3, a softer pickup on the "and" of 4.
        mix_into(out, bass(hz(root), 0.5, 0.8), t0, wrap=True)
        mix_into(out, bass(hz(root) * 1.5, 0.4, 0.55), t0 + 2 * beat, wrap=True)
        mix_into(out, bass(hz(root) * 2, 0.25, 0.35), t0 + 3.5 * beat, wrap=True)
        # Off-beat marimba chords.
        for b in (1, 3):
            for name in triad:
                mix_into(out, marimba(hz(name) / 2, 0.35, 0.22), t0 + b * beat, wrap=True)
        # Shaker on every eighth, accent on the off-beats.
        for e in range(8):
            mix_into(out, shaker(0.07, 0.07 if e % 2 else 0.04, seed=int(rng.integers(1 << 30))),
                     t0 + e * beat / 2, wrap=True)
    # Marimba sings the first four bars, glockenspiel over marimba the last four.
    for bar, notes in enumerate(melody):
        for at, name, length in notes:
            when = (bar * 4 + at) * beat
            mix_into(out, marimba(hz(name), 0.25 + length * beat, 0.55), when, wrap=True)
            if bar >= 4:
                mix_into(out, glock(hz(name) * 2, 0.2 + length * beat, 0.12), when, wrap=True)
    return normalise(out, 0.5)
