#!/usr/bin/python3
"""Writes the game's run-time word tables from the language files:

    /usr/bin/python3 tools/assets/lang/make.py

assets/strings.json       the English words the code writes (from tools/assets/strings.json)
assets/lang/<code>/strings.json   the same keys in each language (tools/assets/lang/<code>.json,
                          its "strings" table; a key it lacks is left out, and the game then
                          uses the English words)
assets/lang/languages.json        every language the game has: code and own name, English first,
                          and how it writes when that is not as English does: "dir" ("rtl"),
                          "script" (ISO 15924, e.g. "Arab"), "digits" (CLDR numbering system,
                          e.g. "arab"), "sumDir" (the order a written sum reads, if not "dir"),
                          copied from the language file's top level

A language file's other tables ("voice", "labels") feed the voice and picture generators.
Last, fonts.py cuts the fonts of Arabic, Hindi and Chinese to the words (assets/lang/<code>/fonts/).
How a language writes a share and a decimal number ("number.percent", "number.decimal") comes
from ICU (python3-icu) for the file's "icu" locale unless the file says otherwise.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
ASSETS = os.path.join(ROOT, "assets")
ENGLISH = os.path.join(ROOT, "tools", "assets", "strings.json")
CODE_RE = re.compile(r"^[a-z]{2,3}(-[A-Z]{2})?$")
MARK_RE = re.compile(r"\{[a-z]+\}")


# How a language writes: the keys the engine reads from languages.json, and their values.
WRITING = {
    "dir": lambda v: v in ("ltr", "rtl"),
    "sumDir": lambda v: v in ("ltr", "rtl"),
    "script": lambda v: re.match(r"^[A-Z][a-z]{3}$", v) is not None,
    "digits": lambda v: v in ("latn", "arab", "arabext", "deva", "beng", "thai", "fullwide", "hanidec"),
}


def log(msg):
    print("lang :: " + msg, file=sys.stderr)


def write(path, doc):
    text = json.dumps(doc, ensure_ascii=False, indent=2) + "\n"
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    print(os.path.relpath(path, ROOT))


def language_files():
    out = []
    for name in sorted(os.listdir(HERE)):
        if not name.endswith(".json"):
            continue
        code = name[:-5]
        if not CODE_RE.match(code):
            log("skipping %s: not a language code" % name)
            continue
        with open(os.path.join(HERE, name), encoding="utf-8") as f:
            out.append((code, json.load(f)))
    return out


def icu_numbers(icu_id):
    """The percent pattern ("{n} %", "%{n}") and decimal mark of a locale, from ICU."""
    try:
        import icu
    except ImportError:
        log("python3-icu is missing: number.percent and number.decimal stay English")
        return {}
    loc = icu.Locale(icu_id)
    sample = icu.NumberFormat.createPercentInstance(loc).format(0.59)
    mark = icu.DecimalFormatSymbols(loc).getSymbol(icu.DecimalFormatSymbols.kDecimalSeparatorSymbol)
    # The narrow no-break space is missing from the game's fonts; the plain one is in all.
    sample = sample.replace("\u202f", "\u00a0")
    # A locale that writes its own digits (Arabic: "٥٩٪"): the game fills ASCII digits in and
    # draws them in the language's digits.
    sample = sample.translate({0x660 + i: str(i) for i in range(10)})
    if "59" not in sample:
        log("%s: unexpected percent form %r; left English" % (icu_id, sample))
        return {"number.decimal": mark}
    return {"number.percent": sample.replace("59", "{n}"), "number.decimal": mark}


def main():
    with open(ENGLISH, encoding="utf-8") as f:
        english = {k: v for k, v in json.load(f)["strings"].items() if not k.startswith("_")}
    write(os.path.join(ASSETS, "strings.json"),
          {"_about": "The words the game's code writes, in English (made by tools/assets/lang/make.py).",
           "strings": english})
    languages = [{"code": "en", "name": "English"}]
    bad = 0
    for code, doc in language_files():
        table = dict(icu_numbers(doc.get("icu", code.replace("-", "_"))))
        table.update(doc.get("strings", {}))
        strings = {}
        for key, text in english.items():
            t = table.get(key)
            if not isinstance(t, str) or not t.strip():
                log("%s: no words for %s; the game uses the English ones" % (code, key))
                continue
            if sorted(MARK_RE.findall(t)) != sorted(MARK_RE.findall(text)):
                log("%s: %s must hold %s" % (code, key, " ".join(MARK_RE.findall(text)) or "no {marks}"))
                bad += 1
                continue
            strings[key] = t
        for key in table:
            if key not in english and not key.startswith("_"):
                log("%s: %s is not a key of the English table" % (code, key))
        name = doc.get("name") if isinstance(doc.get("name"), str) else code
        entry = {"code": code, "name": name}
        for key, allowed in WRITING.items():
            value = doc.get(key)
            if value is None:
                continue
            if not isinstance(value, str) or not allowed(value):
                log("%s: %s %r is not one the game knows; left out" % (code, key, value))
                bad += 1
                continue
            entry[key] = value
        languages.append(entry)
        write(os.path.join(ASSETS, "lang", code, "strings.json"),
              {"_about": "The words the game's code writes, in %s (made by tools/assets/lang/make.py)." % name,
               "name": name, "strings": strings})
    write(os.path.join(ASSETS, "lang", "languages.json"), {"languages": languages})
    # The fonts of the scripts the game's own faces lack, cut to these words (fonts.py).
    sys.path.insert(0, HERE)
    import fonts
    bad += fonts.main([code for code, _ in language_files()])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
