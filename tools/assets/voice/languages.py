"""The voice of every other language: the same clips as English, spoken by espeak-ng.

For each tools/assets/lang/<code>.json ("voice": the spoken texts under the keys of
tools/assets/words.json, "icu": the ICU locale, "espeak": the espeak-ng voice) this writes

    assets/lang/<code>/voiceovers/human/<the English file names>.mp3
    assets/lang/<code>/voiceovers/numbers/0..200.mp3      (words from ICU's spell-out rules)
    assets/lang/<code>/voiceovers/sentence/<the English quick set>.mp3
    assets/lang/<code>/manifest.json, its "sounds" section ("lang/<code>/<path>": duration,
                                     min, max, and the words the clip was made from, "text")

and checks the result (check()). A recording in tools/assets/voice/recordings/<code>/<key>.wav
(or .flac) replaces the synthesised voice of one clip."""

import fcntl
import json
import os
import re
import subprocess
import sys
import tempfile
import unicodedata
from concurrent.futures import ProcessPoolExecutor

import sentences as sn
import voicelib as vl

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
SOURCES = os.path.join(ROOT, "tools", "assets", "lang")
RECORDINGS = os.path.join(HERE, "recordings")
CODE_RE = re.compile(r"^[a-z]{2,3}(-[A-Z]{2})?$")

# espeak-ng's "f4" variant, a woman's voice: of the variants compared (evaluate_espeak.py,
# evaluation-espeak.txt) it has the clearest harmonics and formants and the least buzz,
# and it is a little slower than the others, which suits small listeners.
VARIANT = "+f4"
PITCH = 50
PACE = 1.2              # 133 words a minute: about the English voice's pace, unhurried for small listeners
SENTENCE_PACE = 0.6     # the quicker set, as in English; then fitted to English's pace (sentence_pace)
# espeak-ng's own voices do not all speak alike at one setting: its French comes out about a
# fifth quicker than the others (and than the English voice) in syllables a second, so it is
# set slower to match.
PACE_OF = {"fr": 1.2 * 1.2}
TARGET_DB = -20.0
KBPS = 64
LONGEST_PAUSE = 0.3     # longest pause inside one sentence (at a comma); between two sentences
                        # of a clip, vl.SENTENCE_PAUSE as in English

# Longest each kind may come out (seconds); a longer clip is said again quicker. The
# ranges written to the manifest (and held by the test) are the English ones.
CAPS = {"number": 1.15, "word": 1.15, "sentence": 1.15, "question": 3.35, "praise": 3.35,
        "instructions": 5.8, "prompt": 5.8}
# Seconds per syllable that a clip of speech may take, with a margin for a word that has
# fewer or more vowel groups than syllables; longer sentences carry their pauses.
PER_SYLLABLE = (0.06, 0.45)
MARGIN = (0.10, 0.50)


def log(msg):
    print(f"voice :: {msg}", file=sys.stderr)


def source_path(code):
    return os.path.join(SOURCES, code + ".json")


def available():
    """Codes of every language with a translation file, sorted."""
    out = []
    if os.path.isdir(SOURCES):
        for name in sorted(os.listdir(SOURCES)):
            if name.endswith(".json") and CODE_RE.match(name[:-5]) and name[:-5] != "en":
                out.append(name[:-5])
    return out


def load(code):
    """The language's file, or None with a log line when it cannot be used."""
    path = source_path(code)
    try:
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
    except (OSError, ValueError) as e:
        log(f"{code}: cannot read {os.path.relpath(path, ROOT)} ({e}); no voice made")
        return None
    if not isinstance(doc, dict) or not isinstance(doc.get("voice"), dict):
        log(f"{code}: {os.path.relpath(path, ROOT)} has no \"voice\" table; no voice made")
        return None
    for field in ("icu", "espeak"):
        if not isinstance(doc.get(field), str) or not doc[field].strip():
            log(f"{code}: {os.path.relpath(path, ROOT)} names no \"{field}\"; no voice made")
            return None
    if not vl.icu_knows(doc["icu"]):
        log(f"{code}: ICU has no spell-out rules for {doc['icu']!r}; no voice made")
        return None
    if not vl.espeak_has_voice(doc["espeak"]):
        log(f"{code}: espeak-ng has no voice {doc['espeak']!r}; no voice made")
        return None
    return doc


def spoken_text(entry):
    if isinstance(entry, dict):
        entry = entry.get("text")
    return entry.strip() if isinstance(entry, str) and entry.strip() else None


def jobs_for(code, doc, english_jobs):
    """(key, path under assets/, text, kind) for every clip English has; a text the
    translation lacks is reported and that clip is left out (the game then plays English)."""
    voice = doc["voice"]
    jobs, missing = [], []
    for key, rel, _, kind in english_jobs:
        if kind == "number":
            text = vl.spell_out(int(key), doc["icu"])
        elif kind == "sentence":
            word = key[len("sentence_"):]
            text = vl.spell_out(int(word), doc["icu"]) if word.isdigit() else spoken_text(voice.get(word))
        else:
            text = spoken_text(voice.get(key))
        if not text:
            missing.append(key)
            continue
        jobs.append((key, f"lang/{code}/{rel}", text, kind))
    if missing:
        log(f"{code}: no words for {', '.join(missing)}; those clips are not made")
    return jobs, missing


def recording_for(code, key):
    for ext in (".wav", ".flac"):
        p = os.path.join(RECORDINGS, code, key + ext)
        if os.path.isfile(p):
            return p
    return None


def _seconds(path):
    return len(vl.read_wav(path)) / vl.RATE


# --- Chinese through pinyin ------------------------------------------------
# espeak-ng reads Han characters from a small dictionary and spells the others out by English
# rules; its "cmn-latn-pinyin" voice reads pinyin with tone numbers well. So a Chinese text is
# spoken through its pinyin: ICU's Han-Latin readings character by character, the language
# file's "pinyin" table for the words whose reading differs (数 "shu3" as a verb, 只 "zhi1" as
# a measure word, 得 "de5"), and the tone changes of 一 and 不 that espeak-ng does not make.
_PUNCT = {"\uff01": "! ", "\uff1f": "? ", "\u3002": ". ", "\uff0c": ", ", "\u3001": ", ",
          "\uff1a": ", ", "\u201c": "", "\u201d": "", "!": "! ", "?": "? ", ".": ". ",
          ",": ", ", ":": ", "}
_HAN_LATIN = []


def _han_reading(ch):
    if not _HAN_LATIN:
        import icu
        _HAN_LATIN.append(icu.Transliterator.createInstance("Han-Latin; Latin-NumericPinyin"))
    r = _HAN_LATIN[0].transliterate(ch).strip()
    if r == ch or not r.isascii():
        raise ValueError(f"no pinyin reading for {ch!r} (U+{ord(ch):04X})")
    return r


def _tone(syl):
    return int(syl[-1]) if syl[-1:].isdigit() else 5


def pinyin(text, words=None):
    """The pinyin of a Chinese text, with tone numbers (5: the neutral tone) and ASCII
    punctuation followed by a space, ready for espeak-ng's pinyin voice. A reading from
    `words` is taken as it is written; the others get the tone changes of 一 and 不."""
    words = words or {}
    longest = max((len(k) for k in words), default=0)
    out, i = [], 0       # [kind, text]: "s" a syllable, "w" one of `words`, "p" punctuation
    while i < len(text):
        for n in range(min(longest, len(text) - i), 0, -1):
            if text[i:i + n] in words:
                out += [["w", x] for x in words[text[i:i + n]].split()]
                i += n
                break
        else:
            ch = text[i]
            i += 1
            if ch in _PUNCT:
                out.append(["p", _PUNCT[ch]])
            elif ch.isspace():
                continue
            elif ch.isascii():
                out.append(["p", ch])
            else:
                out += [["s", x] for x in _han_reading(ch).split()]
    for x in out:
        if x[0] != "p" and not x[1][-1:].isdigit():
            x[1] += "5"
    for k, (kind, syl) in enumerate(out):
        if kind != "s" or syl[:-1] not in ("yi", "bu") or syl[-1] not in "14":
            continue
        nxt = out[k + 1][1] if k + 1 < len(out) and out[k + 1][0] != "p" else None
        if nxt is None or (syl[:-1] == "yi" and _tone(nxt) == 5):
            continue                       # last of its phrase: yi1, bu4 as written
        if _tone(nxt) == 4:
            out[k][1] = syl[:-1] + "2"     # yi2 ge4, bu2 cuo4
        elif syl[:-1] == "yi":
            out[k][1] = "yi4"              # yi4 bai3, yi4 zhi1
    said = ""
    for kind, x in out:
        said = said.rstrip() + x if kind == "p" else said + x + " "
    return re.sub(r"\s+", " ", said).strip()


def spoken_form(doc, text):
    """What espeak-ng is given for a text: the text itself, or its pinyin for a voice that
    reads pinyin."""
    if doc and str(doc.get("espeak", "")).startswith("cmn-latn-pinyin"):
        table = doc.get("pinyin") if isinstance(doc.get("pinyin"), dict) else {}
        return pinyin(text, {k: v for k, v in table.items() if isinstance(v, str)})
    return text


_DOCS = {}


def _doc_of(code):
    """The language file as a worker reads it (once per process; make() has checked it)."""
    if code not in _DOCS:
        with open(source_path(code), encoding="utf-8") as f:
            _DOCS[code] = json.load(f)
    return _DOCS[code]


def _make_clip(args):
    """One clip: speech (or the recording), trim, fit, loudness, MP3. Runs in a worker."""
    key, rel, text, kind, espeak_voice, code, work, ranges, pace = args
    said = spoken_form(_doc_of(code), text)
    voice = vl.Voice(code, "espeak", espeak_voice, pitch=PITCH)
    raw, trimmed = os.path.join(work, f"raw-{key}.wav"), os.path.join(work, f"trim-{key}.wav")
    note = None
    recording = recording_for(code, key)
    if recording:
        try:
            vl.trim(recording, trimmed)
            note = f"from {os.path.relpath(recording, ROOT)}"
        except (RuntimeError, subprocess.CalledProcessError) as e:
            detail = e.stderr.decode(errors="replace").strip() if getattr(e, "stderr", None) else str(e)
            note = f"recording unusable ({detail}); using the synthesised voice"
            recording = None
    def speak():
        if len(vl.sentences_of(said)) > 1:
            # Sentence by sentence, with the same breath between them as in English.
            vl.speak_apart(voice, said, trimmed, pace, vl.SENTENCE_PAUSE, work, key,
                           after_trim=lambda p: vl.shorten_pauses(p, p, LONGEST_PAUSE))
            return
        voice.synth([(said, raw)], slow=pace)
        vl.trim(raw, trimmed)
        vl.shorten_pauses(trimmed, trimmed, LONGEST_PAUSE)

    if not recording:
        speak()
    cap = CAPS[kind]
    dur = _seconds(trimmed)
    for _ in range(5):
        if dur <= cap:
            break
        if recording:
            fitted = os.path.join(work, f"fit-{key}.wav")
            vl.run(["sox", "-R", trimmed, fitted, "tempo", "-s", f"{dur / cap * 1.01:.4f}"])
            vl.trim(fitted, trimmed)
        else:
            pace *= cap / dur * 0.98
            speak()
        dur = _seconds(trimmed)
    levelled = os.path.join(work, f"lvl-{key}.wav")
    vl.normalise(trimmed, levelled, TARGET_DB)
    vl.encode_mp3(levelled, os.path.join(ASSETS, rel), KBPS)
    lo, hi = ranges[kind]
    record = {"duration": round(_seconds(levelled), 3), "min": lo, "max": hi, "text": text}
    for p in (raw, trimmed, levelled):
        if os.path.exists(p):
            os.unlink(p)
    return rel, record, pace, note


def make(code, english_jobs, ranges, work, workers=None):
    """Makes every clip of one language and writes its manifest section. Returns the
    number of problems found (missing texts count)."""
    doc = load(code)
    if doc is None:
        return 1
    jobs, missing = jobs_for(code, doc, english_jobs)
    espeak_voice = doc["espeak"] + VARIANT
    lang_work = os.path.join(work, code)
    os.makedirs(lang_work, exist_ok=True)
    log(f"{code}: {len(jobs)} clips with espeak-ng {espeak_voice}, ICU {doc['icu']}")
    # Files of an earlier run that are no longer made (a clip English dropped) go.
    made = {rel for _, rel, _, _ in jobs}
    for sub in ("human", "numbers", "sentence"):
        d = os.path.join(ASSETS, "lang", code, "voiceovers", sub)
        if os.path.isdir(d):
            for name in os.listdir(d):
                rel = f"lang/{code}/voiceovers/{sub}/{name}"
                if rel not in made:
                    os.unlink(os.path.join(d, name))
    section, quicker = {}, {}
    kind_of = {rel: kind for _, rel, _, kind in jobs}

    def run(batch, scale):
        args = [(key, rel, text, kind, espeak_voice, code, lang_work, ranges,
                 (SENTENCE_PACE if kind == "sentence" else PACE) * scale[kind])
                for key, rel, text, kind in batch]
        for (key, rel, text, kind, *_, start), (rel_out, record, pace, note) in zip(args, pool.map(_make_clip, args)):
            section[rel_out] = record
            quicker.pop(key, None)
            if pace < start * 0.999:
                quicker[key] = pace
            if note:
                log(f"{code} {key}: {note}")

    base = PACE_OF.get(code, PACE) / PACE
    scale = {kind: base for kind in CAPS}
    with ProcessPoolExecutor(max_workers=workers or os.cpu_count()) as pool:
        run(jobs, scale)
        # Read aloud, numbers and signs follow each other: a sum must stay within its limit, so
        # a language whose words are long says that whole set a little quicker (all of it, so
        # no number stands out).
        took = read_sum(code, section)
        for _ in range(4):
            if took <= SUM_LIMIT:
                break
            for k in ("number", "word"):
                scale[k] *= SUM_LIMIT / took * 0.99
            run([j for j in jobs if kind_of[j[1]] in ("number", "word")], scale)
            took = read_sum(code, section)
        if took > SUM_LIMIT:
            log(f"{code}: read sum still {took:.2f} s (limit {SUM_LIMIT} s)")
        elif scale["number"] < base:
            log(f"{code}: number/word clips said at {base / scale['number']:.2f} x the usual pace "
                f"so that the read sum takes {took:.2f} s")
        # The quick set of sentences: as much quicker than the language's numbers as the
        # English one is than the English numbers (a language's words are as long as they are;
        # the pace between its two sets is what is the same).
        want = english_sentence_pace()
        if want:
            for _ in range(4):
                got = sentence_pace(code, section)
                if abs(got / want - 1) <= PACE_MATCH:
                    break
                scale["sentence"] *= got / want
                run([j for j in jobs if kind_of[j[1]] == "sentence"], scale)
            got = sentence_pace(code, section)
            log(f"{code}: the quick set speaks {got:.2f} x as quickly as the numbers (English {want:.2f})")
    if quicker:
        fastest = min(quicker, key=quicker.get)
        log(f"{code}: {len(quicker)} clips said quicker to fit; quickest {fastest} "
            f"at {vl.ESPEAK_WPM / quicker[fastest]:.0f} words a minute")
    write_manifest(code, section)
    return len(missing)


SUM_LIMIT = 3.3         # "12 + 3 - 4" read as five clips (English: 2.8 s)
PACE_MATCH = 0.03       # the quick set's pace within 3 % of the English one's


def _duration(code, section, rel):
    return section.get(f"lang/{code}/voiceovers/{rel}", {}).get("duration", 0.0)


def read_sum(code, section):
    """12 + 3 - 4 read as five clips, as a question is read aloud."""
    return sum(_duration(code, section, rel) for rel in
               ("numbers/12.mp3", "human/plus.mp3", "numbers/3.mp3", "human/minus.mp3", "numbers/4.mp3"))


def sentence_pace(code, section, prefix=None):
    """How many times as quickly the quick set says the numbers 0 to 99 as the number set
    does (the same words in both): their lengths' ratio."""
    prefix = f"lang/{code}/voiceovers/" if prefix is None else prefix
    try:
        slow = sum(section[f"{prefix}numbers/{n}.mp3"]["duration"] for n in range(100))
        quick = sum(section[f"{prefix}sentence/{n}.mp3"]["duration"] for n in range(100))
    except (KeyError, TypeError):
        return 0.0
    return slow / quick if quick > 0 else 0.0


def english_sentence_pace():
    """sentence_pace() of the English voice, from assets/manifest.json (0 when unreadable)."""
    try:
        with open(os.path.join(ASSETS, "manifest.json"), encoding="utf-8") as f:
            return sentence_pace("en", json.load(f)["sounds"], prefix="voiceovers/")
    except (OSError, ValueError, KeyError):
        log("no English manifest: the quick set keeps its pace")
        return 0.0


def manifest_path(code):
    return os.path.join(ASSETS, "lang", code, "manifest.json")


def write_manifest(code, section):
    """Replaces the "sounds" section of lang/<code>/manifest.json; the other sections
    (pictures, written by their own generator) are kept as they are."""
    path = manifest_path(code)
    folder = os.path.dirname(path)
    os.makedirs(folder, exist_ok=True)
    # The lock beside the file, the one the picture generator takes to write its section.
    with open(os.path.join(folder, ".manifest.lock"), "a") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            data = {}
            if os.path.exists(path):
                try:
                    with open(path, encoding="utf-8") as f:
                        data = json.load(f)
                except (OSError, ValueError) as e:
                    raise SystemExit(f"voice: {path} is unreadable ({e}); not overwriting it")
            if not isinstance(data, dict):
                raise SystemExit(f"voice: {path} is not a JSON object; not overwriting it")
            with open(path, encoding="utf-8") if os.path.exists(path) else open(os.devnull) as f:
                old = f.read()
            text = with_section(old, "sounds", dict(sorted(section.items(), key=lambda kv: natural(kv[0]))))
            fd, tmp = tempfile.mkstemp(dir=folder, prefix=".manifest.", suffix=".tmp")
            with os.fdopen(fd, "w", encoding="utf-8") as f:
                f.write(text)
            os.replace(tmp, path)
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def with_section(text, name, value):
    """The JSON object `text` with its top-level `name` set to `value`, every other byte as
    it was: the other sections keep the layout their own generator gave them."""
    block = json.dumps(value, indent=2, ensure_ascii=False).replace("\n", "\n  ")
    decoder = json.JSONDecoder()
    try:
        data = json.loads(text) if text.strip() else {}
    except ValueError:
        data = None
    if not isinstance(data, dict) or not data:
        return "{\n  " + json.dumps(name) + ": " + block + "\n}\n"
    i = text.index("{") + 1
    while True:
        while text[i] in " \t\r\n,":
            i += 1
        if text[i] == "}":
            break
        key, i = json.decoder.scanstring(text, i + 1)
        while text[i] in " \t\r\n:":
            i += 1
        _, end = decoder.raw_decode(text, i)
        if key == name:
            return text[:i] + block + text[end:]
        i = end
    # Not there yet: the section goes first.
    start = text.index("{") + 1
    return text[:start] + "\n  " + json.dumps(name) + ": " + block + "," + text[start:]


def natural(s):
    return [int(p) if p.isdigit() else p for p in re.split(r"(\d+)", s)]


# --- checks -----------------------------------------------------------------

VOWELS = set("aeiouyæøœı") | set("аеёиоуыэюяі")


def syllable_chars(c):
    """Syllables a letter of a script without vowel letters stands for: a Han character,
    kana or Hangul block is one; a letter of Arabic, Devanagari and the like about half
    (their vowels are marks or unwritten); marks, punctuation and spaces none."""
    o = ord(c)
    if 0x3040 <= o <= 0x30FF or 0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF or 0xAC00 <= o <= 0xD7AF:
        return 1.0
    if o >= 0x80 and unicodedata.category(c).startswith("L"):
        return 0.5
    return 0.0


def syllables(text):
    """An estimate: the groups of vowel letters (accents set aside; Latin and Cyrillic); for a
    text in another script, from its letters (syllable_chars)."""
    base = "".join(c for c in unicodedata.normalize("NFD", text.lower()) if not unicodedata.combining(c))
    count, inside = 0, False
    for c in base:
        v = c in VOWELS
        if v and not inside:
            count += 1
        inside = v
    if count == 0:
        count = int(sum(syllable_chars(c) for c in text) + 0.5)
    return max(count, 1)


def length_fits(seconds, text):
    """As long as its syllables take, and the breaths between its sentences."""
    n = syllables(text)
    breaths = vl.SENTENCE_PAUSE * (len(vl.sentences_of(text)) - 1)
    return PER_SYLLABLE[0] * n - MARGIN[0] <= seconds <= PER_SYLLABLE[1] * n + MARGIN[1] + breaths


def check(code, english_jobs):
    """Every English clip exists in the language, was made from the right words, is as
    long as its words and neither silent nor clipped. Returns the problems found."""
    problems = []
    english_rels = [rel for _, rel, _, _ in english_jobs]
    doc = load(code)
    try:
        with open(manifest_path(code), encoding="utf-8") as f:
            sounds = json.load(f).get("sounds", {})
    except (OSError, ValueError, AttributeError) as e:
        return [f"{code}: no readable manifest ({e})"]
    # The words each clip should have been made from: ICU's for numbers, the translation's
    # for the rest (a clip made before the translation changed is stale).
    wanted = {}
    if doc is not None:
        jobs, _ = jobs_for(code, doc, english_jobs)
        wanted = {rel[len(f"lang/{code}/"):]: text for _, rel, text, _ in jobs}
    for rel in english_rels:
        key = f"lang/{code}/{rel}"
        e = sounds.get(key)
        if not isinstance(e, dict):
            problems.append(f"{key}: not in the manifest")
            continue
        path = os.path.join(ASSETS, key)
        if not os.path.isfile(path):
            problems.append(f"{key}: no file")
            continue
        text = e.get("text")
        if not isinstance(text, str) or not text:
            problems.append(f"{key}: no text")
            continue
        if doc is not None and rel in wanted and text != wanted[rel]:
            source = "ICU says" if re.search(r"/\d+\.mp3$", rel) else "the translation now says"
            problems.append(f"{key}: made from {text!r}, {source} {wanted[rel]!r}")
        s = vl.read_wav(path)
        # sox decodes the encoder's delay and the last frame's padding too (up to 0.08 s);
        # the game's decoder honours the LAME header and gives the manifest's length.
        decoded = len(s) / vl.RATE
        dur = e.get("duration", -1)
        if not 0 <= decoded - dur <= 0.08:
            problems.append(f"{key}: decodes to {decoded:.3f} s, the manifest says {dur}")
        if not e.get("min", 0) <= dur <= e.get("max", 0):
            problems.append(f"{key}: {dur:.3f} s outside {e.get('min')}..{e.get('max')} s")
        if not length_fits(dur, text):
            problems.append(f"{key}: {dur:.3f} s for {syllables(text)} syllables ({text!r})")
        level = vl.active_rms_db(s)
        if level < TARGET_DB - 3 or level > TARGET_DB + 3:
            problems.append(f"{key}: speaking level {level:.1f} dBFS (want {TARGET_DB:.0f})")
        if vl.peak_db(s) > -0.1:
            problems.append(f"{key}: clipped (peak {vl.peak_db(s):.2f} dBFS)")
    if doc is not None:
        texts = [e["text"] for e in sounds.values() if isinstance(e, dict) and isinstance(e.get("text"), str)]
        said = {spoken_form(doc, t): t for t in texts}
        for t in foreign_words(doc["espeak"], list(said)):
            problems.append(f"{code}: espeak-ng says a word of {said[t]!r} by another language's rules")
    return problems


def foreign_words(espeak_voice, texts):
    """Texts in which espeak-ng switches to another language's rules for a word it takes
    for a foreign one (its phonemes then carry a "(en)" mark): such a word is said the
    other language's way."""
    def marked(batch):
        out = vl.run(["espeak-ng", "-v", espeak_voice, "-q", "-x", "-b", "1"],
                     input="\n\n".join(batch).encode("utf-8")).stdout.decode("utf-8", "replace")
        return re.search(r"\([a-z]{2,3}(-[a-z]+)?\)", out) is not None
    texts = list(dict.fromkeys(texts))
    return [t for t in texts if marked([t])] if texts and marked(texts) else []


def summary(code):
    try:
        with open(manifest_path(code), encoding="utf-8") as f:
            sounds = json.load(f)["sounds"]
    except (OSError, ValueError, KeyError):
        return
    total = sum(os.path.getsize(os.path.join(ASSETS, rel)) for rel in sounds
                if os.path.isfile(os.path.join(ASSETS, rel)))
    p = f"lang/{code}/voiceovers/"

    def d(rel):
        return sounds.get(p + rel, {}).get("duration", 0.0)
    nums = [v["duration"] for k, v in sounds.items() if k.startswith(p + "numbers/")]
    sum_read = d("numbers/12.mp3") + d("human/plus.mp3") + d("numbers/3.mp3") + d("human/minus.mp3") + d("numbers/4.mp3")
    line = f"{code}: {len(sounds)} files, {total / 1e6:.2f} MB; 12+3-4 {sum_read:.2f} s; "
    if nums:
        line += f"numbers {min(nums):.2f}..{max(nums):.2f} s, mean {sum(nums) / len(nums):.2f} s; "
    line += f"quick set {sentence_pace(code, sounds):.2f} x the numbers' pace; "
    line += sentences_line(lambda rel: d(rel), lambda rel: sounds.get(p + rel, {}).get("text", ""))
    log(line)


def sentences_line(length, text):
    """The fill-in sentences' words a minute (the language's words) and seconds, breaths
    included, for make.py's figures."""
    rates, secs = [], []
    for _, items in sn.sample():
        t = sn.seconds(items, length)
        words = sum(len(text(sn.clip(i)).replace("-", " ").split()) for i in items)
        rates.append(sn.words_a_minute(words, t))
        secs.append(t)
    return (f"fill-in sentences {sn.median(rates):.0f} words a minute ({min(rates):.0f}-{max(rates):.0f}), "
            f"{min(secs):.1f} to {max(secs):.1f} s with the breaths between their clips")
