#!/usr/bin/python3
"""Render every interface picture (words, buttons, panels, icons, instructions), write
their manifest sections and list of paths, then redraw the whole-game contact sheet.

    /usr/bin/python3 tools/assets/art_ui/make.py            # everything, in English
    /usr/bin/python3 tools/assets/art_ui/make.py text btn   # only paths containing a word
    /usr/bin/python3 tools/assets/art_ui/make.py --lang fr  # the pictures with words, in French
    /usr/bin/python3 tools/assets/art_ui/make.py --lang all # ... in every language

A language's pictures come from tools/assets/lang/<code>.json ("voice" and "labels") and go
to assets/lang/<code>/ under the English paths and at the English sizes; only pictures that
carry words are drawn (the game takes the English file for the others), and the words use
the face the language's fonts.json gives "Chalkboard". Their sizes and "fit" records go into
the "images_ui" section of assets/lang/<code>/manifest.json, the rest of that file kept.

Every text drawn is recorded as {"box": [x, y, w, h], "ink": [x, y, w, h]} (1x pixels): the
room it was given and what its letters, rim and shadow cover.

Run it after the scenery generator: the instructions pictures show the level fruits it
draws, and the contact sheet shows every picture of the manifest. Besides the English set's
Debian packages, the languages need python3-fonttools (the letters each face has),
fonts-sil-andika (Turkish, Russian) and pngquant (a language's pictures go to 256 colours;
without it they are written unreduced, about twice the size).
"""
import json
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common as C  # noqa: E402
import pics_words  # noqa: E402
import pics_buttons  # noqa: E402
import pics_marks  # noqa: E402
import pics_panels  # noqa: E402
import pics_menu  # noqa: E402
import pics_instructions  # noqa: E402
import pics_title  # noqa: E402
import pics_share  # noqa: E402
import contact_sheet  # noqa: E402

MODULES = (pics_words, pics_buttons, pics_marks, pics_panels, pics_menu, pics_instructions,
           pics_title, pics_share)


def catalog():
    out = []
    for m in MODULES:
        out.extend(m.catalog())
    seen = set()
    for e in out:
        if e["path"] in seen:
            raise SystemExit("art_ui: %s listed twice" % e["path"])
        seen.add(e["path"])
    return out


def out_path(entry):
    return ("lang/%s/" % C.LANG if C.LANG else "") + entry["path"]


def _render(entry):
    """Draws one entry; returns (path, fit records, words keys read, error or None)."""
    C.KEYS_READ.clear()
    rel = out_path(entry)
    try:
        if entry.get("writer"):
            fits = entry["writer"](entry, rel)
        else:
            _, fits = C.write_pair(entry["draw"], rel, entry["w"], entry["h"],
                                   optimise=entry.get("optimise", False) or bool(C.LANG),
                                   **entry.get("kw", {}))
    except (C.WordsMissing, C.DoesNotFit) as e:
        return rel, None, dict(C.KEYS_READ), str(e)
    return rel, fits, dict(C.KEYS_READ), None


def _record(entry, fits, texts):
    rec = {"width": entry["w"], "height": entry["h"]}
    if entry.get("single"):
        rec["single"] = True   # one file only, no @2x (a file the game copies, not draws)
    if entry.get("words"):
        rec["words"] = True    # carries words: every language has its own
        # the words as drawn, by table and key: a picture older than its words shows
        rec["texts"] = dict(sorted(texts.items()))
    rec["fit"] = fits or []
    return rec


def draw_all(wanted, workers):
    results = {}
    with multiprocessing.Pool(workers) as pool:
        for rel, fits, keys, err in pool.imap_unordered(_render, wanted):
            results[rel] = (fits, keys, err)
            print(rel if not err else "%s: LEFT OUT: %s" % (rel, err))
    return results


def english(argv):
    C.set_language(None)
    C.check_face()
    entries = catalog()
    wanted = [e for e in entries if not argv or any(a in e["path"] for a in argv)]
    results = draw_all(wanted, 2)
    failed = [(rel, r[2]) for rel, r in results.items() if r[2]]
    # A picture that draws words must say so (and one that says so must draw some): the
    # languages draw exactly the pictures marked with words.
    for e in wanted:
        keys = results[e["path"]][1]
        if bool(keys) != bool(e.get("words")):
            failed.append((e["path"], "reads words %s but is%s marked words=True"
                           % (sorted(keys), "" if e.get("words") else " not")))
    if failed:
        raise SystemExit("art_ui: " + "; ".join("%s: %s" % f for f in failed))
    old = {}
    try:
        with open(os.path.join(C.ASSETS, "manifest.json"), encoding="utf-8") as f:
            old = json.load(f).get("images_ui", {})
    except (OSError, ValueError):
        pass
    images = {}
    for e in entries:
        if e["path"] in results:
            fits, texts = results[e["path"]][0], results[e["path"]][1]
        else:   # not drawn this time: its records stay as they were
            fits = old.get(e["path"], {}).get("fit", [])
            texts = old.get(e["path"], {}).get("texts", {})
        images[e["path"]] = _record(e, fits, texts)
    with open(os.path.join(C.ASSETS, "fonts", "fonts.json"), encoding="utf-8") as f:
        fonts = {name: "fonts/" + file for name, file in json.load(f).items()}
    C.update_manifest({"images_ui": images, "fonts": fonts})
    with open(os.path.join(C.HERE, "paths.txt"), "w", encoding="utf-8") as f:
        for e in entries:
            f.write(e["path"] + "\n")
    contact_sheet.main()


def languages():
    folder = os.path.join(C.TOOLS, "lang")
    return sorted(n[:-5] for n in os.listdir(folder)
                  if n.endswith(".json") and not n.startswith("_"))


def one_language(code, argv):
    C.set_language(code)
    print("art_ui: %s in %s (%s)" % (code, C.FACE, C.FACE_FILE))
    entries = [e for e in catalog() if e.get("words")]
    wanted = [e for e in entries if not argv or any(a in e["path"] for a in argv)]
    results = draw_all(wanted, max(2, min(8, (os.cpu_count() or 2) // 2)))
    man = os.path.join(C.ASSETS, "lang", code, "manifest.json")
    old = {}
    if os.path.exists(man):
        try:
            with open(man, encoding="utf-8") as f:
                old = json.load(f).get("images_ui", {})
        except (OSError, ValueError):
            pass   # update_manifest refuses to overwrite an unreadable file
    images = {}
    for e in entries:
        rel = out_path(e)
        if rel in results:
            fits, texts, err = results[rel]
            if err:
                continue     # left out: the game shows the English picture
            images[rel] = _record(e, fits, texts)
        elif rel in old:
            images[rel] = old[rel]
    C.update_manifest({"images_ui": images}, manifest=man)
    failed = [(rel, r[2]) for rel, r in sorted(results.items()) if r[2]]
    total = 0
    for rel in images:
        base, ext = os.path.splitext(rel)
        for p in (rel, base + "@2x" + ext):
            if os.path.exists(os.path.join(C.ASSETS, p)):
                total += os.path.getsize(os.path.join(C.ASSETS, p))
    print("art_ui: %s: %d pictures, %.2f MB (1x and @2x)" % (code, len(images), total / 1e6))
    C.set_language(None)
    return failed


def main(argv):
    args = argv[1:]
    if "--lang" not in args:
        return english(args)
    i = args.index("--lang")
    if i + 1 >= len(args):
        raise SystemExit("art_ui: --lang needs a language code, or all")
    code = args[i + 1]
    rest = args[:i] + args[i + 2:]
    codes = languages() if code == "all" else [code]
    if code != "all" and code not in languages():
        raise SystemExit("art_ui: no tools/assets/lang/%s.json" % code)
    failed = []
    for c in codes:
        failed += [(c, rel, err) for rel, err in one_language(c, rest)]
    if failed:
        for c, rel, err in failed:
            C.log("%s: %s left out: %s" % (c, rel, err))
        raise SystemExit("art_ui: %d pictures left out (the game shows them in English)"
                         % len(failed))


if __name__ == "__main__":
    main(sys.argv)
