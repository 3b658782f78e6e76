#!/usr/bin/python3
"""Render every interface picture (words, buttons, panels, icons, instructions), write
their manifest sections and list of paths, then redraw the whole-game contact sheet.

    /usr/bin/python3 tools/assets/art_ui/make.py            # everything
    /usr/bin/python3 tools/assets/art_ui/make.py text btn   # only paths containing a word

Run it after the scenery generator: the instructions pictures show the level fruits it
draws, and the contact sheet shows every picture of the manifest.
"""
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


def _render(entry):
    if entry.get("writer"):
        entry["writer"](entry)
    else:
        C.write_pair(entry["draw"], entry["path"], entry["w"], entry["h"],
                     optimise=entry.get("optimise", False), **entry.get("kw", {}))
    return entry["path"]


def main(argv):
    C.check_face()
    entries = catalog()
    wanted = [e for e in entries if not argv[1:] or any(a in e["path"] for a in argv[1:])]
    with multiprocessing.Pool(2) as pool:
        for p in pool.imap_unordered(_render, wanted):
            print(p)
    images = {}
    for e in entries:
        rec = {"width": e["w"], "height": e["h"]}
        if e.get("single"):
            rec["single"] = True   # one file only, no @2x (a file the game copies, not draws)
        images[e["path"]] = rec
    fonts_table = os.path.join(C.ASSETS, "fonts", "fonts.json")
    import json
    with open(fonts_table, encoding="utf-8") as f:
        fonts = {name: "fonts/" + file for name, file in json.load(f).items()}
    C.update_manifest({"images_ui": images, "fonts": fonts})
    with open(os.path.join(C.HERE, "paths.txt"), "w", encoding="utf-8") as f:
        for e in entries:
            f.write(e["path"] + "\n")
    contact_sheet.main()


if __name__ == "__main__":
    main(sys.argv)
