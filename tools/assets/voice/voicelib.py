"""Shared voice steps: number words, the text-to-speech backends, and the
trim / loudness / encode chain that every voice file goes through (synthesised
or recorded alike)."""

import math
import os
import re
import shutil
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100

ONES = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight",
        "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
        "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
        "eighty", "ninety"]


def number_words(n):
    """198 -> "one hundred ninety-eight" (classroom American style, no "and")."""
    if not isinstance(n, int) or n < 0 or n > 999:
        raise ValueError(f"number out of range: {n!r}")
    if n < 20:
        return ONES[n]
    if n < 100:
        tens, ones = divmod(n, 10)
        return TENS[tens] + ("-" + ONES[ones] if ones else "")
    hundreds, rest = divmod(n, 100)
    head = ONES[hundreds] + " hundred"
    return head if rest == 0 else head + " " + number_words(rest)


SOFT_HYPHEN = "\u00ad"


def spell_out(n, icu_locale):
    """The number in words by ICU's spell-out rules for the locale ("fr", "pt_BR"), the way
    it is counted aloud. ICU marks the joins of long compounds with soft hyphens
    (German "ein\u00adund\u00adzwanzig"); they are not spoken and are left out."""
    import icu  # python3-icu; only the other languages need it
    loc = icu.Locale(icu_locale.replace("-", "_"))
    fmt = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, loc)
    return fmt.format(n).replace(SOFT_HYPHEN, "").strip()


def icu_knows(icu_locale):
    """True when ICU has spell-out rules of the locale's own language (not only the root's)."""
    import icu
    loc = icu.Locale(icu_locale.replace("-", "_"))
    if loc.getLanguage() not in icu.Locale.getISOLanguages():
        return False
    fmt = icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, loc)
    return fmt.format(7) != icu.RuleBasedNumberFormat(icu.URBNFRuleSetTag.SPELLOUT, icu.Locale.getRoot()).format(7) \
        or loc.getLanguage() == "en"


def run(cmd, **kw):
    # Commands are always argument lists, never a shell line, so no text
    # from the words table can change what is run.
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, **kw)


def need(tool):
    if shutil.which(tool) is None:
        raise SystemExit(f"voice: missing tool '{tool}' (apt-get install it; see tools/assets/voice/README.md)")


# --- text to speech -------------------------------------------------------

def _scheme_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def synth_festival(jobs, rate=1.0):
    """jobs: list of (text, out_wav). rate < 1 speaks slower. One festival
    process for the whole batch: starting festival dominates the cost."""
    need("festival")
    if not jobs:
        return
    lines = ["(voice_cmu_us_slt_arctic_hts)",
             f'(set! hts_engine_params (append hts_engine_params (list (list "-r" {rate:.4f}))))']
    for text, out in jobs:
        lines.append(f"(utt.save.wave (SynthText {_scheme_string(text)}) {_scheme_string(out)} 'riff)")
    with tempfile.NamedTemporaryFile("w", suffix=".scm", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        script = f.name
    try:
        run(["festival", "-b", script])
    finally:
        os.unlink(script)
    for _, out in jobs:
        if not os.path.exists(out):
            raise RuntimeError(f"festival wrote no {out}")


def synth_flite(jobs, voice, stretch=1.0):
    """stretch > 1 speaks slower."""
    need("flite")
    for text, out in jobs:
        run(["flite", "-voice", voice, "--setf", f"duration_stretch={stretch:.4f}",
             "-t", text, "-o", out])


# espeak-ng's pace that counts as "the voice's default" (words per minute); a pace of
# 1.1 speaks at 160 / 1.1 = 145 words a minute.
ESPEAK_WPM = 160


def synth_espeak(jobs, voice, slow=1.0, pitch=50):
    """voice: an espeak-ng voice with an optional variant ("fr-fr+f4"). The text goes in
    on standard input as UTF-8, never as an argument, so nothing in it reads as an option."""
    need("espeak-ng")
    wpm = max(80, min(450, round(ESPEAK_WPM / slow)))
    for text, out in jobs:
        run(["espeak-ng", "-v", voice, "-s", str(wpm), "-p", str(pitch), "-b", "1", "-w", out],
            input=text.encode("utf-8"))
        if not os.path.exists(out) or os.path.getsize(out) <= 44:
            raise RuntimeError(f"espeak-ng wrote no speech for {text!r}")


def espeak_has_voice(voice):
    """True when espeak-ng knows the voice (the part before a "+variant")."""
    need("espeak-ng")
    base = voice.split("+", 1)[0]
    try:
        run(["espeak-ng", "-v", voice, "-q", "-x"], input=b"a")
    except subprocess.CalledProcessError:
        return False
    listed = run(["espeak-ng", "--voices"]).stdout.decode(errors="replace").split()
    return base.lower() in (w.lower() for w in listed)


class Voice:
    def __init__(self, name, engine, voice=None, slow=1.0, pitch=50):
        self.name, self.engine, self.voice, self.slow, self.pitch = name, engine, voice, slow, pitch

    def synth(self, jobs, slow=None):
        """slow: how much longer than the voice's default pace (1.1 = 10 % slower)."""
        slow = self.slow if slow is None else slow
        if self.engine == "festival":
            synth_festival(jobs, rate=1.0 / slow)
        elif self.engine == "espeak":
            synth_espeak(jobs, self.voice, slow=slow, pitch=self.pitch)
        else:
            synth_flite(jobs, self.voice, stretch=slow)


CANDIDATES = {
    "festival-slt-hts": Voice("festival-slt-hts", "festival"),
    "flite-rms": Voice("flite-rms", "flite", "rms"),
    "flite-slt": Voice("flite-slt", "flite", "slt"),
}


# --- samples ------------------------------------------------------------

def read_wav(path):
    """Any sox-readable file -> float array, mono, 44.1 kHz."""
    need("sox")
    # Float output: no dither, so the same input always gives the same files.
    out = run(["sox", path, "-t", "raw", "-e", "floating-point", "-b", "32",
               "-L", "-c", "1", "-r", str(RATE), "-"]).stdout
    return np.frombuffer(out, dtype="<f4").astype(np.float64)


def write_wav(path, samples, rate=RATE):
    a = np.clip(np.round(np.asarray(samples) * 32767), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(a.tobytes())


def trim(path_in, path_out, keep_ms=10, gate_db=-24.0):
    """Cut leading and trailing silence, keeping keep_ms of the original
    audio around the speech (faded) so plosives like the "p" of "plus" keep
    their burst. The gate is relative to the speaking level (gate_db below
    it), so quiet and loud recordings are cut alike and, once levelled, what
    is left outside the speech is below -45 dBFS; a lone click in the silence does not count as
    speech because the level is measured over 5 ms windows."""
    s = read_wav(path_in)
    level = active_rms_db(s) if len(s) else -120.0
    if level < -55.0:
        # Levelling would only blow up hiss or dither.
        raise RuntimeError(f"{path_in}: too quiet to hold speech ({level:.0f} dBFS)")
    gate = 10 ** ((level + gate_db) / 20)
    win = int(RATE * 0.005)
    loud = np.convolve(s * s, np.ones(win) / win, mode="same") > gate * gate
    idx = np.flatnonzero(loud)
    if len(idx) == 0 or (idx[-1] - idx[0]) < RATE // 20:
        raise RuntimeError(f"{path_in}: almost nothing left after trimming silence")
    above = np.flatnonzero(np.abs(s) > gate)
    first = max(int(above[above >= idx[0] - win][0]), 0)
    last = int(above[above <= idx[-1] + win][-1])
    keep = int(RATE * keep_ms / 1000)
    start, end = max(0, first - keep), min(len(s), last + 1 + keep)
    out = s[start:end].copy()
    # Raised-cosine fades over the kept quiet only, never into the speech.
    lead, tail = first - start, end - (last + 1)
    if lead > 0:
        out[:lead] *= 0.5 - 0.5 * np.cos(np.linspace(0, np.pi, lead))
    if tail > 0:
        out[-tail:] *= 0.5 + 0.5 * np.cos(np.linspace(0, np.pi, tail))
    out = np.concatenate([np.zeros(keep - lead), out, np.zeros(keep - tail)])
    write_wav(path_out, out)


def shorten_pauses(path_in, path_out, longest=0.3, gate_db=-30.0):
    """Pauses inside the speech (10 ms frames gate_db below the speaking level) longer than
    `longest` seconds are cut to that length, from their middle, with a short crossfade.
    espeak-ng leaves half a second after each sentence; a read-aloud clip needs less."""
    s = read_wav(path_in)
    win = RATE // 100
    n = len(s) // win
    level = active_rms_db(s)
    quiet = 10 * np.log10((s[:n * win].reshape(n, win) ** 2).mean(axis=1) + 1e-12) < level + gate_db
    keep = int(longest * RATE)
    fade = win
    pieces, pos, i = [], 0, 0
    while i < n:
        if not quiet[i]:
            i += 1
            continue
        j = i
        while j < n and quiet[j]:
            j += 1
        start, end = i * win, j * win
        if i > 0 and j < n and end - start > keep + 2 * fade:
            # Keep the pause's first and last halves, crossfaded where they meet.
            head = start + keep // 2
            tail = end - (keep - keep // 2)
            pieces.append(s[pos:head - fade])
            ramp = np.linspace(1.0, 0.0, fade)
            pieces.append(s[head - fade:head] * ramp + s[tail:tail + fade] * (1 - ramp))
            pos = tail + fade
        i = j
    if not pieces:
        # Nothing to cut: the file stays as it is (writing it again would rescale it).
        if os.path.abspath(path_in) != os.path.abspath(path_out):
            shutil.copyfile(path_in, path_out)
        return
    pieces.append(s[pos:])
    write_wav(path_out, np.concatenate(pieces))


# The breath between two sentences of one clip (seconds), in every language.
SENTENCE_PAUSE = 0.4

_SENTENCE_END = re.compile(r"(?<=[.!?\u2026\u3002\uff01\uff1f\u0964\u061f])\s+")


def sentences_of(text):
    """The sentences of a line ("Let's count!", "Touch the fruit ..."): split after ".", "!",
    "?" or "..." followed by a space (French "On compte !" keeps its "!")."""
    return [p for p in (q.strip() for q in _SENTENCE_END.split(text.strip())) if p]


def speak_apart(voice, text, out, slow, pause, work, tag, after_trim=None):
    """Speaks each sentence of `text` on its own, trims it (and hands it to after_trim), and
    joins them with `pause` seconds of silence: a breath between sentences, where a voice
    run over the full stop makes "Tap" after "Let's count!" sound like "kept". Returns the
    number of sentences."""
    parts = sentences_of(text) or [text]
    pieces = []
    for i, part in enumerate(parts):
        raw = os.path.join(work, f"apart-{tag}-{i}.wav")
        trimmed = os.path.join(work, f"apart-{tag}-{i}.trim.wav")
        voice.synth([(part, raw)], slow=slow)
        trim(raw, trimmed)
        if after_trim:
            after_trim(trimmed)
        if i:
            pieces.append(np.zeros(int(round(pause * RATE))))
        pieces.append(read_wav(trimmed))
        for p in (raw, trimmed):
            os.unlink(p)
    write_wav(out, np.concatenate(pieces))
    return len(parts)


def active_rms_db(samples, frame=1024, gate_db=-40.0):
    """RMS of the speaking part only (frames above a gate relative to the
    loudest frame), so pauses between words do not pull the level down."""
    s = np.asarray(samples)
    if len(s) < frame:
        s = np.pad(s, (0, frame - len(s)))
    hop = frame // 2
    n = 1 + (len(s) - frame) // hop
    idx = np.arange(frame)[None, :] + hop * np.arange(n)[:, None]
    power = (s[idx] ** 2).mean(axis=1)
    top = power.max()
    if top <= 0:
        return -120.0
    loud = power[power >= top * 10 ** (gate_db / 10)]
    return float(10 * np.log10(loud.mean()))


def peak_db(samples):
    p = float(np.max(np.abs(samples))) if len(samples) else 0.0
    return 20 * math.log10(p) if p > 0 else -120.0


def soft_limit(y, ceiling_db=-1.0):
    """Peaks above 80 % of the ceiling bend smoothly towards it instead of clipping."""
    ceil = 10 ** (ceiling_db / 20)
    knee = ceil * 0.8
    a = np.abs(y)
    over = a > knee
    out = y.copy()
    out[over] = np.sign(y[over]) * (knee + (ceil - knee) * np.tanh((a[over] - knee) / (ceil - knee)))
    return out


def normalise(path_in, path_out, target_db, ceiling_db=-1.0):
    """Gain the file to target_db speaking RMS."""
    s = read_wav(path_in)
    gain = 10 ** ((target_db - active_rms_db(s)) / 20)
    write_wav(path_out, soft_limit(s * gain, ceiling_db))


def encode_mp3(path_in, path_out, kbps=64):
    """Mono, 44.1 kHz, constant bit rate, with the LAME header so decoders
    that honour it (mpg123) give back the exact length."""
    need("lame")
    os.makedirs(os.path.dirname(path_out), exist_ok=True)
    tmp = path_out + ".part"
    run(["lame", "--quiet", "-m", "m", "--resample", "44.1", "-b", str(kbps),
         "-q", "2", path_in, tmp])
    os.replace(tmp, path_out)


def duration(path):
    need("soxi")
    return float(run(["soxi", "-D", path]).stdout.decode().strip())
