#!/usr/bin/python3
"""Regenerates every sound of the game:

    /usr/bin/python3 tools/assets/voice/make.py            # everything
    /usr/bin/python3 tools/assets/voice/make.py --voice    # the voices of every language only
    /usr/bin/python3 tools/assets/voice/make.py --effects  # effects and music only
    /usr/bin/python3 tools/assets/voice/make.py --lang fr  # one language's voice (en: English)
    /usr/bin/python3 tools/assets/voice/make.py --check    # check every language's voice

Voice: the texts of the "voice" table in tools/assets/words.json and the
numbers 0 to 200 are spoken by flite's "rms" voice. Every other language with a
tools/assets/lang/<code>.json gets the same clips from espeak-ng (languages.py). A recording in
tools/assets/voice/recordings/<key>.wav (or .flac) replaces the synthesised
voice of that key; both go through the same trim, loudness and encoding steps.

Effects and music are synthesised by effects.py. Every file is written as
MP3, mono, 44.1 kHz, and its duration goes into the "sounds" section of
assets/manifest.json (a language's in assets/lang/<code>/manifest.json).
Needs: flite, sox, lame, python3-numpy; for the other languages espeak-ng and python3-icu."""

import argparse
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import effects as fx  # noqa: E402
import languages  # noqa: E402
import voicelib as vl  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
WORDS = os.path.join(ROOT, "tools", "assets", "words.json")
RECORDINGS = os.path.join(HERE, "recordings")
MANIFEST = os.path.join(ASSETS, "manifest.json")
MANIFEST_LOCK = os.path.join(ASSETS, ".manifest.lock")

VOICE = "flite-rms"     # chosen with evaluate.py: understood best by the recogniser
PACE = 1.1              # 10 % slower than the voice's default, for small listeners
SHORT_CAP = 1.15        # numbers and the words of a sum ("plus", "equals" ...) stay under 1.2 s
TARGET_DB = -20.0       # speaking loudness (RMS of the voiced part) of every voice file
VOICE_KBPS = 64
EFFECT_KBPS = 96
NUMBERS = range(0, 201)
# A number sentence read aloud (the fill-in screens, when a grown-up asks for it) has its
# numbers and words in a quicker set of their own, said at this pace; the game leaves a breath
# of about 0.2 s between two of them, and with it the sentences come to about 134 words a
# minute (sentences.py; evaluate.py --sentences).
SENTENCE_PACE = 0.6
SENTENCE_NUMBERS = range(0, 100)
SENTENCE_WORDS = ("plus", "minus", "what", "equals")

KEY_RE = re.compile(r"^[A-Za-z0-9_]+$")
HUMAN_RE = re.compile(r"^voiceovers/human/[A-Za-z0-9_]+\.mp3$")

# Expected duration range of each kind of file (seconds), checked by the test.
RANGES = {
    "number": (0.15, 1.2),
    "word": (0.15, 1.2),
    "instructions": (1.5, 6.0),
    "question": (0.5, 3.5),
    "praise": (0.4, 3.5),
    "prompt": (1.0, 6.0),
    "sentence": (0.1, 1.2),
}

EFFECTS = {
    # file: (generator, (min, max) seconds)
    "sounds/snd-button-click.mp3": (fx.button_click, (0.03, 0.3)),
    "sounds/snd-jumpWalkingSqueak.mp3": (fx.squeak, (0.1, 0.5)),
    "sounds/snd-gameAndStageStart.mp3": (fx.start_tune, (4.0, 30.0)),
    "sounds/snd-correctAnswerPop.mp3": (fx.correct_pop, (0.1, 0.8)),
    "sounds/snd-wrongAnswer.mp3": (fx.wrong_boing, (0.2, 1.0)),
    "sounds/snd-giggling.mp3": (fx.giggle, (0.3, 0.85)),
    "sounds/perfectScore.mp3": (fx.perfect_fanfare, (1.0, 3.0)),
    "sounds/goodScore.mp3": (fx.good_fanfare, (1.0, 3.0)),
    "sounds/needsWork.mp3": (fx.needs_work_tune, (1.0, 4.0)),
    "sounds/improvedScore.mp3": (fx.improved_fanfare, (1.5, 6.0)),
}
# Peak level of each effect (default -3 dBFS), set so that effects sound about
# as loud as the voice (-20 dBFS RMS) and the music sits under it.
EFFECT_PEAK_DB = {
    "sounds/snd-gameAndStageStart.mp3": -9.0,
    "sounds/snd-correctAnswerPop.mp3": -7.0,
    "sounds/snd-wrongAnswer.mp3": -8.0,
    "sounds/snd-giggling.mp3": -7.0,
    "sounds/snd-jumpWalkingSqueak.mp3": -6.0,
}


def log(msg):
    print(f"voice :: {msg}", file=sys.stderr)


def kind_of(key):
    if key in ("plus", "minus", "what", "equals"):
        return "word"
    if key.endswith("_instructions"):
        return "instructions"
    if key.startswith("level1_"):
        return "question"
    if key in ("parental_gate", "start_will_reset_scores"):
        return "prompt"
    return "praise"


def voice_jobs():
    """(key, relative mp3 path, text, kind) for every voice file."""
    with open(WORDS) as f:
        table = json.load(f).get("voice", {})
    jobs = []
    for key, entry in table.items():
        if key.startswith("_"):
            continue
        if not KEY_RE.match(key) or not isinstance(entry, dict):
            log(f"skipping bad entry {key!r} in words.json")
            continue
        rel, text = entry.get("file"), entry.get("text")
        if not isinstance(rel, str) or not HUMAN_RE.match(rel) or not isinstance(text, str) or not text.strip():
            log(f"skipping {key}: needs a file voiceovers/human/<name>.mp3 and a text")
            continue
        jobs.append((key, rel, text.strip(), kind_of(key)))
    for n in NUMBERS:
        jobs.append((str(n), f"voiceovers/numbers/{n}.mp3", vl.number_words(n), "number"))
    words = {key: text for key, _, text, _ in jobs}
    for n in SENTENCE_NUMBERS:
        jobs.append((f"sentence_{n}", f"voiceovers/sentence/{n}.mp3", vl.number_words(n), "sentence"))
    for w in SENTENCE_WORDS:
        jobs.append((f"sentence_{w}", f"voiceovers/sentence/{w}.mp3", words.get(w, w), "sentence"))
    return jobs


def recording_for(key):
    for ext in (".wav", ".flac"):
        p = os.path.join(RECORDINGS, key + ext)
        if os.path.isfile(p):
            return p
    return None


def wav_seconds(path):
    return len(vl.read_wav(path)) / vl.RATE


def fit_short(key, text, kind, trimmed, raw, recorded, voice, work):
    """Numbers, "plus" and "minus" follow each other in a read-aloud sum and
    must stay under SHORT_CAP; longer ones are said (or played) quicker."""
    dur = wav_seconds(trimmed)
    pace = PACE
    for _ in range(4):
        if dur <= SHORT_CAP:
            break
        if recorded:
            # A recording is sped up with its pitch kept.
            fitted = os.path.join(work, f"fit-{key}.wav")
            vl.run(["sox", "-R", trimmed, fitted, "tempo", "-s", f"{dur / SHORT_CAP * 1.01:.4f}"])
            vl.trim(fitted, trimmed)
        else:
            # Say it a little quicker rather than squeeze the audio.
            pace *= SHORT_CAP / dur * 0.98
            voice.synth([(text, raw)], slow=pace)
            vl.trim(raw, trimmed)
        dur = wav_seconds(trimmed)
    if dur > SHORT_CAP:
        log(f"{key}: still {dur:.3f} s after fitting (limit {SHORT_CAP} s)")
    return pace


def make_voice(work, voice_name):
    voice = vl.CANDIDATES[voice_name]
    jobs = voice_jobs()
    raw = {key: os.path.join(work, f"raw-{key}.wav") for key, *_ in jobs}
    recorded = {key: recording_for(key) for key, *_ in jobs}
    # A line of more than one sentence is spoken sentence by sentence, with a breath between.
    apart = {key for key, _, text, kind in jobs if not recorded[key] and len(vl.sentences_of(text)) > 1}
    to_synth = [(text, raw[key]) for key, _, text, kind in jobs
                if not recorded[key] and kind != "sentence" and key not in apart]
    quick = [(text, raw[key]) for key, _, text, kind in jobs if not recorded[key] and kind == "sentence"]
    log(f"synthesising {len(to_synth) + len(quick) + len(apart)} files with {voice_name} "
        f"({len(apart)} sentence by sentence), {sum(1 for r in recorded.values() if r)} from recordings")
    voice.synth(to_synth, slow=PACE)
    voice.synth(quick, slow=SENTENCE_PACE)
    results = {}
    quicker = {}
    for key, rel, text, kind in jobs:
        trimmed = os.path.join(work, f"trim-{key}.wav")
        if recorded[key]:
            try:
                vl.trim(recorded[key], trimmed)
                log(f"{key}: from {os.path.relpath(recorded[key], ROOT)}")
            except (RuntimeError, subprocess.CalledProcessError) as e:
                detail = e.stderr.decode(errors="replace").strip() if getattr(e, "stderr", None) else str(e)
                log(f"{key}: recording unusable ({detail}); using the synthesised voice")
                recorded[key] = None
                if len(vl.sentences_of(text)) > 1:
                    apart.add(key)
                else:
                    voice.synth([(text, raw[key])], slow=PACE)
        if key in apart:
            vl.speak_apart(voice, text, trimmed, PACE, vl.SENTENCE_PAUSE, work, key)
        elif not recorded[key]:
            vl.trim(raw[key], trimmed)
        if kind in ("number", "word"):
            pace = fit_short(key, text, kind, trimmed, raw[key], recorded[key], voice, work)
            if pace < PACE:
                quicker[key] = pace
        levelled = os.path.join(work, f"lvl-{key}.wav")
        vl.normalise(trimmed, levelled, TARGET_DB)
        vl.encode_mp3(levelled, os.path.join(ASSETS, rel), VOICE_KBPS)
        lo, hi = RANGES[kind]
        results[rel] = {"duration": round(wav_seconds(levelled), 3), "min": lo, "max": hi}
    if quicker:
        fastest = min(quicker, key=quicker.get)
        log(f"{len(quicker)} short items said quicker to fit {SHORT_CAP} s; quickest {fastest} "
            f"at {1 / quicker[fastest]:.2f} x the voice's default pace")
    return results


def make_effects(work):
    results = {}
    for rel, (gen, (lo, hi)) in EFFECTS.items():
        samples = gen()
        peak = 10 ** (EFFECT_PEAK_DB.get(rel, -3.0) / 20)
        samples = fx.normalise(samples, peak)
        wav = os.path.join(work, os.path.basename(rel) + ".wav")
        vl.write_wav(wav, samples)
        vl.encode_mp3(wav, os.path.join(ASSETS, rel), EFFECT_KBPS)
        results[rel] = {"duration": round(len(samples) / vl.RATE, 3), "min": lo, "max": hi}
        log(f"{rel}: {len(samples) / vl.RATE:.3f} s")
    return results


def write_manifest(entries, replace_all):
    """Replaces the "sounds" section only; others own the rest of the file."""
    os.makedirs(ASSETS, exist_ok=True)
    with open(MANIFEST_LOCK, "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            data = {}
            if os.path.exists(MANIFEST):
                try:
                    with open(MANIFEST) as f:
                        data = json.load(f)
                except (OSError, ValueError) as e:
                    raise SystemExit(f"voice: {MANIFEST} is unreadable ({e}); not overwriting it")
            if not isinstance(data, dict):
                raise SystemExit(f"voice: {MANIFEST} is not a JSON object; not overwriting it")
            section = {} if replace_all else dict(data.get("sounds", {}))
            section.update(entries)
            old = ""
            if os.path.exists(MANIFEST):
                with open(MANIFEST) as f:
                    old = f.read()
            # Only the "sounds" section is replaced; the pictures' sections keep the layout
            # their own generator gave them.
            text = languages.with_section(old, "sounds", dict(sorted(section.items(), key=lambda kv: _natural(kv[0]))))
            fd, tmp = tempfile.mkstemp(dir=ASSETS, prefix=".manifest.", suffix=".tmp")
            with os.fdopen(fd, "w") as f:
                f.write(text)
            os.replace(tmp, MANIFEST)
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def _natural(s):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", s)]


def summary():
    with open(MANIFEST) as f:
        sounds = json.load(f)["sounds"]
    total = sum(os.path.getsize(os.path.join(ASSETS, rel)) for rel in sounds)
    seq = ["voiceovers/numbers/12.mp3", "voiceovers/human/plus.mp3", "voiceovers/numbers/3.mp3",
           "voiceovers/human/minus.mp3", "voiceovers/numbers/4.mp3"]
    if all(s in sounds for s in seq):
        log("12+3-4 read as five files: %.3f s" % sum(sounds[s]["duration"] for s in seq))
    nums = [v["duration"] for k, v in sounds.items() if k.startswith("voiceovers/numbers/")]
    if nums:
        log(f"numbers: {len(nums)} files, {min(nums):.3f} to {max(nums):.3f} s, mean {sum(nums) / len(nums):.3f} s")
    table = {key: text for key, _, text, _ in voice_jobs()}
    if all(f"voiceovers/sentence/{w}.mp3" in sounds for w in SENTENCE_WORDS):
        log(languages.sentences_line(lambda rel: sounds[f"voiceovers/{rel}"]["duration"],
                                     lambda rel: table.get(_sentence_key(rel), "")))
    log(f"{len(sounds)} files, {total / 1e6:.2f} MB in all")


def _sentence_key(rel):
    """"sentence/27.mp3" -> "sentence_27", "numbers/127.mp3" -> "127": the key of voice_jobs()."""
    folder, name = rel[:-4].split("/")
    return name if folder == "numbers" else f"sentence_{name}"


def check_languages(codes):
    problems = []
    jobs = voice_jobs()
    rels = [rel for _, rel, _, _ in jobs]
    for code in codes:
        found = languages.check(code, jobs)
        for p in found[:20]:
            log(p)
        if len(found) > 20:
            log(f"{code}: ... and {len(found) - 20} more")
        log(f"{code}: {'all ' + str(len(rels)) + ' clips checked' if not found else str(len(found)) + ' problems'}")
        problems += found
    return problems


def main():
    ap = argparse.ArgumentParser(description="Regenerates the game's sounds.")
    ap.add_argument("--voice", action="store_true", help="the voices of every language only")
    ap.add_argument("--effects", action="store_true", help="effects and music only")
    ap.add_argument("--lang", action="append", default=[], metavar="CODE",
                    help="one language's voice (en for English); may be given more than once")
    ap.add_argument("--check", action="store_true", help="only check the languages' voices")
    ap.add_argument("--speaker", default=VOICE, choices=sorted(vl.CANDIDATES))
    ap.add_argument("--keep", help="keep the intermediate WAV files in this folder")
    args = ap.parse_args()
    others = languages.available()
    for code in args.lang:
        if code != "en" and code not in others:
            raise SystemExit(f"voice: no tools/assets/lang/{code}.json (languages: en {' '.join(others)})")
    if args.check:
        problems = check_languages(args.lang or others)
        raise SystemExit(1 if problems else 0)
    everything = not args.voice and not args.effects and not args.lang
    english = everything or args.voice or "en" in args.lang
    codes = others if (everything or args.voice) else [c for c in args.lang if c != "en"]
    for tool in ("sox", "lame", "soxi") + (("espeak-ng",) if codes else ()):
        vl.need(tool)
    work = args.keep or tempfile.mkdtemp(prefix="tallyfruit-voice-")
    os.makedirs(work, exist_ok=True)
    problems = []
    try:
        entries = {}
        if everything or args.effects:
            entries.update(make_effects(work))
        if english:
            entries.update(make_voice(work, args.speaker))
        if entries:
            write_manifest(entries, replace_all=everything)
            summary()
        ranges = dict(RANGES)
        for code in codes:
            if languages.make(code, voice_jobs(), ranges, work):
                problems.append(f"{code}: clips missing")
        problems += check_languages(codes)
        for code in codes:
            languages.summary(code)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if problems:
        raise SystemExit(f"voice: {len(problems)} problems (see above)")


if __name__ == "__main__":
    main()
