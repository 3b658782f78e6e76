#!/usr/bin/python3
"""Compare the candidate voices on the 199 spoken numbers with the
pocketsphinx recogniser: the share of numbers it understands, once with its
general English language model (open vocabulary) and once with a grammar that
only allows the numbers 0 to 198 (which number did it hear?).

    /usr/bin/python3 tools/assets/voice/evaluate.py [--out FILE] [--work DIR]

Writes a small table to stdout (and FILE). Needs festival, festvox-us-slt-hts,
flite, sox, pocketsphinx and pocketsphinx-en-us."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import voicelib as vl  # noqa: E402

MODEL = "/usr/share/pocketsphinx/model/en-us"
NUMBERS = range(0, 199)
PACES = (1.0, 1.1, 1.2)


def expected(n):
    return vl.number_words(n).replace("-", " ")


def recognise(wav_dir, names, grammar=None):
    """Runs pocketsphinx_batch over 16 kHz files; returns {name: hypothesis}."""
    vl.need("pocketsphinx_batch")
    ctl = os.path.join(wav_dir, "files.ctl")
    hyp = os.path.join(wav_dir, "hyp.txt")
    with open(ctl, "w") as f:
        f.write("\n".join(names) + "\n")
    cmd = ["pocketsphinx_batch", "-hmm", os.path.join(MODEL, "en-us"),
           "-dict", os.path.join(MODEL, "cmudict-en-us.dict"),
           "-ctl", ctl, "-cepdir", wav_dir, "-cepext", ".wav",
           "-adcin", "yes", "-adchdr", "44", "-hyp", hyp, "-logfn", "/dev/null"]
    if grammar:
        cmd += ["-jsgf", grammar]
    else:
        cmd += ["-lm", os.path.join(MODEL, "en-us.lm.bin")]
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = {}
    with open(hyp) as f:
        for line in f:
            line = line.strip()
            # "<words> (<name> <score>)"
            if "(" not in line:
                continue
            words, rest = line.rsplit("(", 1)
            # The dictionary spells some numbers with a hyphen ("twenty-one").
            out[rest.split()[0]] = " ".join(words.replace("-", " ").split())
    return out


def number_grammar(path):
    alts = " | ".join(expected(n) for n in NUMBERS)
    with open(path, "w") as f:
        f.write("#JSGF V1.0;\ngrammar numbers;\npublic <number> = " + alts + ";\n")


def check_final(work, grammar):
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets")
    ps = os.path.join(work, "final")
    os.makedirs(ps, exist_ok=True)
    for n in NUMBERS:
        vl.run(["sox", os.path.join(assets, "voiceovers", "numbers", f"{n}.mp3"),
                "-r", "16000", "-b", "16", "-c", "1", os.path.join(ps, f"{n}.wav")])
    names = [str(n) for n in NUMBERS]
    open_hyp = recognise(ps, names)
    gram_hyp = recognise(ps, names, grammar)
    o = sum(open_hyp.get(str(n)) == expected(n) for n in NUMBERS)
    g = sum(gram_hyp.get(str(n)) == expected(n) for n in NUMBERS)
    print(f"committed numbers: open LM {o}/199 ({100*o/199:.1f}%), number grammar {g}/199 ({100*g/199:.1f}%)")
    # The phrases: print what the recogniser heard next to the script.
    import json
    with open(os.path.join(assets, "..", "tools", "assets", "words.json")) as f:
        table = {k: v for k, v in json.load(f)["voice"].items() if not k.startswith("_")}
    ph = os.path.join(work, "phrases")
    os.makedirs(ph, exist_ok=True)
    for key, entry in table.items():
        vl.run(["sox", os.path.join(assets, entry["file"]), "-r", "16000", "-b", "16", "-c", "1",
                os.path.join(ph, f"{key}.wav")])
    heard = recognise(ph, list(table))
    for key, entry in table.items():
        print(f"  {key}: {entry['text']!r} -> heard {heard.get(key)!r}")
    for n in NUMBERS:
        if open_hyp.get(str(n)) != expected(n):
            print(f"  {n}: open LM heard {open_hyp.get(str(n))!r}")
        if gram_hyp.get(str(n)) != expected(n):
            print(f"  {n}: number grammar heard {gram_hyp.get(str(n))!r}")


def word_errors(ref, hyp):
    """Word-level edit distance between two texts (substitutions, insertions, deletions)."""
    r, h = ref.split(), (hyp or "").split()
    row = list(range(len(h) + 1))
    for i, rw in enumerate(r, 1):
        prev, row[0] = row[0], i
        for j, hw in enumerate(h, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (rw != hw))
    return row[len(h)]


def spoken(items, table):
    """The words a listener hears in a sentence's items ("27" -> "twenty seven")."""
    out = []
    for i in items:
        out.append(expected(int(i)) if i.isdigit() else table.get(i, {}).get("text", i).lower())
    return " ".join(out)


def check_sentences(work, gap):
    """The fill-in sentences as the game reads them (the voice of sentences, a breath of
    `gap` seconds between two clips) and the lines of more than one sentence, to the
    recogniser: word errors, words a minute, and the numbers heard as another."""
    import json
    import numpy as np
    import sentences as sn
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets")
    with open(os.path.join(assets, "..", "tools", "assets", "words.json")) as f:
        table = {k: v for k, v in json.load(f)["voice"].items() if not k.startswith("_")}
    with open(os.path.join(assets, "manifest.json")) as f:
        sounds = json.load(f)["sounds"]
    d = os.path.join(work, "sentences")
    os.makedirs(d, exist_ok=True)
    cache = {}

    def samples(rel):
        if rel not in cache:
            cache[rel] = vl.read_wav(os.path.join(assets, "voiceovers", rel))
        return cache[rel]
    quiet = np.zeros(int(round(gap * vl.RATE)))
    sample = sn.sample()
    names, refs, rates = [], {}, {}
    for k, (level, items) in enumerate(sample):
        parts = []
        for i, item in enumerate(items):
            parts += ([quiet] if i else []) + [samples(sn.clip(item))]
        name = f"s{k}-l{level}"
        wav = os.path.join(d, name + ".wav")
        vl.write_wav(os.path.join(d, name + ".44k.wav"), np.concatenate(parts))
        vl.run(["sox", os.path.join(d, name + ".44k.wav"), "-r", "16000", "-b", "16", "-c", "1", wav])
        names.append(name)
        refs[name] = spoken(items, table)
        secs = sn.seconds(items, lambda rel: sounds[f"voiceovers/{rel}"]["duration"]) - sn.GAP * (len(items) - 1) \
            + gap * (len(items) - 1)
        rates[name] = sn.words_a_minute(len(refs[name].split()), secs)
    # Open: the general English model. Words: a grammar of any run of the sentences' words,
    # so that only the sound decides between "six equals" and "sixty", or "nine" and "ninety".
    grammar = os.path.join(d, "words.gram")
    with open(grammar, "w") as f:
        f.write("#JSGF V1.0;\ngrammar words;\n<number> = " + " | ".join(expected(n) for n in range(200))
                + ";\npublic <s> = (<number> | plus | minus | what | equals)+;\n")
    heard_by = {"open": recognise(d, names), "words": recognise(d, names, grammar)}
    print(f"fill-in sentences, {len(sample)} drawn as the game draws them, a breath of {gap:.2f} s between clips:")
    for levels in ((1,), (3,), (5,), (7,), (8,), (7, 8), (1, 3, 5, 7, 8)):
        picked = [n for n, (lv, _) in zip(names, sample) if lv in levels]
        total = sum(len(refs[n].split()) for n in picked)
        errs = {k: sum(word_errors(refs[n], h.get(n)) for n in picked) for k, h in heard_by.items()}
        r = [rates[n] for n in picked]
        print(f"  level {'+'.join(map(str, levels)):9s} {len(picked):3d} sentences: {sn.median(r):4.0f} words a minute "
              f"(median; {min(r):.0f}-{max(r):.0f}), word errors {100 * errs['open'] / total:4.1f} % open, "
              f"{100 * errs['words'] / total:4.1f} % with the words' grammar")
    for tens, unit in (("sixty", "six"), ("ninety", "nine")):
        picked = [n for n, (lv, _) in zip(names, sample) if lv in (7, 8) and f"{unit} equals" in refs[n]]
        for k, h in heard_by.items():
            merged = [n for n in picked if tens in (h.get(n) or "") and tens not in refs[n]]
            print(f"  levels 7+8, {k}: \"{unit} equals\" in {len(picked)} sentences, heard as \"{tens}\" in {len(merged)}")
    for n, (lv, items) in zip(names, sample):
        if lv in (7, 8) and heard_by["words"].get(n) != refs[n]:
            print(f"    {refs[n]!r} -> heard {heard_by['words'].get(n)!r} (words' grammar)")
    ph = os.path.join(work, "lines")
    os.makedirs(ph, exist_ok=True)
    lines = {k: e for k, e in table.items() if sum(e["text"].count(c) for c in ".!?") >= 2}
    for key, entry in lines.items():
        vl.run(["sox", os.path.join(assets, entry["file"]), "-r", "16000", "-b", "16", "-c", "1",
                os.path.join(ph, f"{key}.wav")])
    heard = recognise(ph, list(lines))
    errors = total = 0
    rates = []
    for key, entry in lines.items():
        ref = " ".join(entry["text"].lower().replace("-", " ").translate(str.maketrans("", "", ".,!?")).split())
        errors += word_errors(ref, heard.get(key))
        total += len(ref.split())
        rates.append(sn.words_a_minute(len(ref.split()), sounds[entry["file"]]["duration"]))
    print(f"lines of two sentences ({len(lines)}): {sn.median(rates):.0f} words a minute (median; "
          f"{min(rates):.0f}-{max(rates):.0f}), word errors {100 * errors / total:.1f} %")
    for key, entry in lines.items():
        print(f"    {entry['text']!r} -> heard {heard.get(key)!r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out")
    ap.add_argument("--work", default=None)
    ap.add_argument("--paces", default=",".join(str(p) for p in PACES))
    ap.add_argument("--voices", default=",".join(vl.CANDIDATES))
    ap.add_argument("--final", action="store_true",
                    help="check the committed assets/voiceovers/numbers files instead of candidates")
    ap.add_argument("--sentences", action="store_true",
                    help="recogniser check of the committed fill-in sentences and two-sentence lines")
    ap.add_argument("--gap", type=float, default=None,
                    help="with --sentences: the breath between two clips (default: the game's)")
    args = ap.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="voice-eval-")
    os.makedirs(work, exist_ok=True)
    grammar = os.path.join(work, "numbers.gram")
    number_grammar(grammar)
    if args.final:
        return check_final(work, grammar)
    if args.sentences:
        import sentences as sn
        return check_sentences(work, sn.GAP if args.gap is None else args.gap)
    paces = [float(p) for p in args.paces.split(",")]
    rows = []
    for cname in args.voices.split(","):
        voice = vl.CANDIDATES[cname]
        for pace in paces:
            d = os.path.join(work, f"{cname}-{pace}")
            raw, ps = os.path.join(d, "raw"), os.path.join(d, "ps")
            os.makedirs(raw, exist_ok=True)
            os.makedirs(ps, exist_ok=True)
            voice.synth([(vl.number_words(n), os.path.join(raw, f"{n}.wav")) for n in NUMBERS], slow=pace)
            durs = []
            for n in NUMBERS:
                t = os.path.join(d, f"{n}.trim.wav")
                vl.trim(os.path.join(raw, f"{n}.wav"), t)
                durs.append(vl.duration(t))
                vl.run(["sox", t, "-r", "16000", "-b", "16", "-c", "1", os.path.join(ps, f"{n}.wav")])
            names = [str(n) for n in NUMBERS]
            open_hyp = recognise(ps, names)
            gram_hyp = recognise(ps, names, grammar)
            ok_open = [n for n in NUMBERS if open_hyp.get(str(n)) == expected(n)]
            ok_gram = [n for n in NUMBERS if gram_hyp.get(str(n)) == expected(n)]
            missed = [n for n in NUMBERS if gram_hyp.get(str(n)) != expected(n)]
            rows.append((cname, pace, len(ok_open), len(ok_gram), sum(durs) / len(durs), max(durs), missed))
            print(f"{cname} pace {pace}: open {len(ok_open)}/199 grammar {len(ok_gram)}/199", file=sys.stderr)
    lines = ["voice             pace  open-LM        number-grammar  mean s  max s",
             "----------------  ----  -------------  --------------  ------  -----"]
    for cname, pace, o, g, mean, mx, missed in rows:
        lines.append(f"{cname:<16}  {pace:<4}  {o:3d}/199 {100*o/199:4.1f}%  {g:3d}/199 {100*g/199:4.1f}%  "
                     f"{mean:6.3f}  {mx:5.3f}")
    lines.append("")
    for cname, pace, o, g, mean, mx, missed in rows:
        lines.append(f"{cname} pace {pace}: not understood with the grammar: "
                     + (", ".join(str(n) for n in missed) or "none"))
    text = "\n".join(lines) + "\n"
    print(text)
    if args.out:
        with open(args.out, "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
