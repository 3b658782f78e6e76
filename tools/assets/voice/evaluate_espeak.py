#!/usr/bin/python3
"""Compares espeak-ng's voice variants for the other languages' voice:

    /usr/bin/python3 tools/assets/voice/evaluate_espeak.py > tools/assets/voice/evaluation-espeak.txt

No recogniser for these languages is at hand, so the comparison is by measures of the
sound itself, on numbers spoken alone (ICU's words) and trimmed as the game's files are:

- contrast: the spread (90th minus 10th percentile, dB) of each voiced frame's spectrum
  between 200 Hz and 4 kHz, averaged; clear harmonics and formants stand out from the
  valleys between them, a buzzy or breathy voice fills the valleys in.
- buzz: the share of the energy above 5 kHz; the formant synthesiser's hiss and buzz sit
  there, speech itself has little.
- seconds: the mean length of a number at the same words a minute; and pauses.
"""

import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import voicelib as vl  # noqa: E402

LANGUAGES = (("fr", "fr"), ("es", "es"), ("de", "de"), ("ru", "ru"))
VARIANTS = ("", "+f2", "+f3", "+f4", "+m3", "+klatt")
NUMBERS = (3, 8, 17, 42, 73, 99, 118, 176, 199)
WPM_PACE = 1.2


def spectrum_measures(samples, frame=2048):
    hop = frame // 2
    n = 1 + (len(samples) - frame) // hop
    if n <= 0:
        return 0.0, 0.0
    idx = np.arange(frame)[None, :] + hop * np.arange(n)[:, None]
    power = np.abs(np.fft.rfft(samples[idx] * np.hanning(frame), axis=1)) ** 2
    total = power.sum(axis=1)
    power = power[total > total.max() * 1e-2]
    f = np.fft.rfftfreq(frame, 1 / vl.RATE)
    band = 10 * np.log10(power[:, (f > 200) & (f < 4000)] + 1e-12)
    contrast = float(np.mean(np.percentile(band, 90, axis=1) - np.percentile(band, 10, axis=1)))
    buzz = float(np.mean(power[:, f > 5000].sum(axis=1) / power.sum(axis=1)))
    return contrast, buzz


def main():
    work = tempfile.mkdtemp(prefix="tallyfruit-espeak-")
    raw, trimmed = os.path.join(work, "raw.wav"), os.path.join(work, "trim.wav")
    print(f"espeak-ng variants, numbers {', '.join(map(str, NUMBERS))} spoken alone from ICU's words "
          f"at {vl.ESPEAK_WPM / WPM_PACE:.0f} words a minute, trimmed:\n")
    print("voice        contrast dB  buzz >5 kHz  mean s")
    print("-----------  -----------  -----------  ------")
    for code, locale in LANGUAGES:
        for variant in VARIANTS:
            contrast, buzz, secs = [], [], []
            for n in NUMBERS:
                vl.synth_espeak([(vl.spell_out(n, locale), raw)], code + variant, slow=WPM_PACE)
                vl.trim(raw, trimmed)
                s = vl.read_wav(trimmed)
                c, b = spectrum_measures(s)
                contrast.append(c)
                buzz.append(b)
                secs.append(len(s) / vl.RATE)
            print(f"{code + variant:11s}  {np.mean(contrast):11.1f}  {100 * np.mean(buzz):10.1f} %  {np.mean(secs):6.2f}")
        print()
    for p in (raw, trimmed):
        if os.path.exists(p):
            os.unlink(p)
    os.rmdir(work)


if __name__ == "__main__":
    main()
