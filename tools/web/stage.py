#!/usr/bin/python3
"""Lays out the served page in BUILD/site: the game (tallyfruit.js, tallyfruit.wasm), the page's
own files from web/, the assets, and files.json listing each asset with its size, the group it
is fetched in (what the start screen needs first, the rest in the background), the picture
resolution it belongs to and the language it belongs to ("" for the files every language uses;
a file under assets/lang/<code>/ belongs to <code>; a font that only some languages' font tables
name, not the English one, belongs to the list of those codes), and the codes of the languages
the game has (assets/lang/languages.json). Each file carries the hash of its content, and so do
the page's own files ("page"): the offline copy is keyed by them, so an update fetches only what
changed. The build id (a hash of everything served) names the page's cache. start.json is the
part of the list a first visit reads before its start screen (see below).

Files that compress (the code, the JSON, the fonts) get a brotli (.br) and a gzip (.gz) twin
beside them when that saves at least a tenth: tools/web/serve.py, or any static host set up
the same way, sends the twin the browser accepts.

usage: stage.py BUILD_DIR
"""
import gzip
import hashlib
import json
import re
import shutil
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
WEB = ROOT / "web"
ASSETS = ROOT / "assets"
PAGE_FILES = ["index.html", "page.js", "sw.js", "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"]
# Fetched before the game starts: what the start screen draws and says (its pictures, the two
# characters that jump on it (levels 1 and 3, scene_start.cpp) and the scenery it borrows from
# the levels, the menu its button opens, the effects the game loads at start, the word and font
# tables and the fonts they name). Every other picture and sound follows, each scene's when the
# game asks for it (page.js). Not before the start screen: the other levels' characters, the
# share picture (copied when it is in, and a page's mail cannot attach it anyway), the sheets'
# @2x descriptors (the game reads only the plain one, in units) and the start music: sound is
# locked until the first tap, and a sound not in yet is fetched first and starts when it is.
START_PICTURES = re.compile(r"^images/(sceneStart/|clouds/|slideoutMenu/|uiButtons/btnHamburger|"
                            r"levels/(spriteLevel[13]/|level2/(base|flower1|flower2)[@.]))")
START_SOUNDS = re.compile(r"^sounds/snd-(?!gameAndStageStart\.)")
SHEET_TWIN = re.compile(r"@2x\.json$")
# Right after the start screen, before the rest: the music it plays.
START_MUSIC = re.compile(r"^sounds/snd-gameAndStageStart\.")
PLACEHOLDER = "__TALLYFRUIT_BUILD__"
# The code's content hashes in page.js, which asks for tallyfruit.js?v=HASH and tallyfruit.wasm?v=HASH.
CODE_PLACEHOLDERS = {"tallyfruit.js": "__TALLYFRUIT_JS_HASH__", "tallyfruit.wasm": "__TALLYFRUIT_WASM_HASH__"}
# What is worth compressing; pictures and sounds are compressed already.
COMPRESSIBLE = (".wasm", ".js", ".json", ".html", ".webmanifest", ".txt", ".ttf", ".otf", ".svg", ".css")
TWINS = (".br", ".gz")
PICTURES = (".png", ".jpg")
LANG_FOLDER = re.compile(r"^lang/([^/]+)/(.+)$")


def content_hash(path: Path) -> str:
    """The short content hash files.json gives a file (64 bits of SHA-256, as hex)."""
    return hashlib.sha256(path.read_bytes()).hexdigest()[:16]


def hi_res_name(rel: str) -> str:
    """The double-resolution twin of a picture, named as the renderer looks for it."""
    slash = rel.rfind("/")
    dot = rel.find(".", slash + 1)
    return rel + "@2x" if dot < 0 else rel[:dot] + "@2x" + rel[dot:]


def font_table(path: Path) -> set:
    """The font files a fonts.json names (empty when it cannot be read: the game falls back)."""
    try:
        table = json.loads(path.read_text(encoding="utf-8"))
    except (OSError, ValueError):
        return set()
    return {"fonts/" + v for v in table.values() if isinstance(v, str)} if isinstance(table, dict) else set()


def fonts_drawn(files: list) -> set:
    """The font files some table names for a face the game draws with (not only as the
    fallback for a damaged font)."""
    out = set()
    for f in ["fonts/fonts.json"] + [f for f in files if LANG_FOLDER.match(f) and f.endswith("/fonts/fonts.json")]:
        try:
            table = json.loads((ASSETS / f).read_text(encoding="utf-8"))
        except (OSError, ValueError):
            continue
        if isinstance(table, dict):
            out |= {"fonts/" + v for k, v in table.items() if isinstance(v, str) and k != "_fallback"}
    return out


def start_group(base: str, drawn_fonts: set) -> bool:
    if SHEET_TWIN.search(base):
        return False
    if base.startswith("images/"):
        return bool(START_PICTURES.match(base))
    if base.startswith("voiceovers/"):
        return False
    if base.startswith("sounds/"):
        return bool(START_SOUNDS.match(base))
    if base.startswith("fonts/") and base.endswith((".ttf", ".otf")):
        return base in drawn_fonts
    return base.endswith(".json")  # the tables; not the licence texts or the program's icons


def font_languages(files: list) -> dict:
    """Font files that the English table does not name but some languages' tables do: the
    sorted codes of those languages, by path."""
    english = font_table(ASSETS / "fonts" / "fonts.json")
    users = {}
    for f in files:
        m = LANG_FOLDER.match(f)
        if m and m.group(2) == "fonts/fonts.json":
            for font in font_table(ASSETS / f) - english:
                users.setdefault(font, set()).add(m.group(1))
    return {font: sorted(codes) for font, codes in users.items()}


def asset_list() -> list:
    files = sorted(p.relative_to(ASSETS).as_posix() for p in ASSETS.rglob("*") if p.is_file())
    fonts = font_languages(files)
    drawn = fonts_drawn(files)
    present = set(files)
    twins = {hi_res_name(f) for f in files if "@2x" not in f and hi_res_name(f) in present}
    out = []
    for f in files:
        if f.startswith(".") or "/." in f or f.endswith((".tmp", ".part")):
            continue  # hidden files, and a generator's file on its way
        try:
            size = (ASSETS / f).stat().st_size
        except FileNotFoundError:
            continue  # gone while the folder was read
        if not f.endswith(PICTURES):
            res = "any"  # sheet descriptors and the rest are read at every resolution
        elif f in twins:
            res = "2x"
        elif "@2x" not in f and hi_res_name(f) in present:
            res = "1x"
        else:
            res = "any"
        # A language's file is fetched in the group of the English file it stands for.
        m = LANG_FOLDER.match(f)
        lang, base = (m.group(1), m.group(2)) if m else (fonts.get(f, ""), f)
        group = "start" if start_group(base, drawn) else "soon" if START_MUSIC.match(base) else "rest"
        out.append([f, size, group, res, lang, content_hash(ASSETS / f)])
    return out


def language_codes(files: list) -> list:
    """The codes of assets/lang/languages.json (English first); English alone when it cannot
    be read, as the game itself does."""
    path = ASSETS / "lang" / "languages.json"
    codes = ["en"]
    try:
        listed = json.loads(path.read_text(encoding="utf-8"))["languages"]
        for entry in listed:
            code = entry.get("code") if isinstance(entry, dict) else None
            if isinstance(code, str) and re.fullmatch(r"[A-Za-z0-9-]{1,16}", code) and code not in codes:
                codes.append(code)
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"stage: cannot read {path} ({e}): English only", file=sys.stderr)
    for lang in sorted({f[4] for f in files if isinstance(f[4], str) and f[4]} - set(codes)):
        print(f"stage: assets/lang/{lang}/ is not in languages.json: the page never fetches it", file=sys.stderr)
    return codes


def brotli_module():
    try:
        import brotli  # Debian's python3-brotli
        return brotli
    except ImportError:
        print("stage: python3-brotli is missing: gzip twins only", file=sys.stderr)
        return None


def compress_twins(path: Path, brotli) -> None:
    """Writes path.br and path.gz when the file compresses by a tenth or more and its twins are
    older than it; removes twins that no longer pay."""
    if not path.name.endswith(COMPRESSIBLE):
        return
    data = None
    for ext in TWINS:
        twin = path.with_name(path.name + ext)
        if twin.exists() and twin.stat().st_mtime >= path.stat().st_mtime:
            continue
        if ext == ".br" and brotli is None:
            twin.unlink(missing_ok=True)
            continue
        if data is None:
            data = path.read_bytes()
        packed = brotli.compress(data, quality=11) if ext == ".br" else gzip.compress(data, 9, mtime=0)
        if len(packed) <= 0.9 * len(data):
            tmp = twin.with_name(twin.name + ".part")
            tmp.write_bytes(packed)
            tmp.replace(twin)
        else:
            twin.unlink(missing_ok=True)


def copy_if_changed(src: Path, dst: Path) -> None:
    if dst.exists() and dst.stat().st_size == src.stat().st_size and dst.stat().st_mtime >= src.stat().st_mtime:
        return
    dst.parent.mkdir(parents=True, exist_ok=True)
    shutil.copy2(src, dst)


def main() -> int:
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build = Path(sys.argv[1]).resolve()
    site = build / "site"
    site.mkdir(parents=True, exist_ok=True)
    for name in ("tallyfruit.js", "tallyfruit.wasm"):
        if not (build / name).is_file():
            print(f"stage: {build / name} is missing (build the page first)", file=sys.stderr)
            return 1
        copy_if_changed(build / name, site / name)
    files = asset_list()
    wanted = {f[0] for f in files}
    for rel in wanted:
        copy_if_changed(ASSETS / rel, site / "assets" / rel)
    for p in list((site / "assets").rglob("*")):
        rel = p.relative_to(site / "assets").as_posix()
        if rel.endswith(TWINS) and rel[:-3] in wanted:
            continue  # a compressed twin, looked at below
        if p.is_file() and rel not in wanted:
            p.unlink()  # an asset that was removed from the game

    digest = hashlib.sha256()
    for rel in ["tallyfruit.js", "tallyfruit.wasm"]:
        digest.update((build / rel).read_bytes())
    for rel in PAGE_FILES:
        digest.update((WEB / rel).read_bytes())
    for f in files:
        digest.update(f[0].encode())
        digest.update((ASSETS / f[0]).read_bytes())
    digest.update(json.dumps(files).encode())
    build_id = digest.hexdigest()[:16]

    code = {name: content_hash(build / name) for name in CODE_PLACEHOLDERS}
    for rel in PAGE_FILES:
        src, dst = WEB / rel, site / rel
        dst.parent.mkdir(parents=True, exist_ok=True)
        if rel.endswith(".js") or rel.endswith(".html"):
            text = src.read_text(encoding="utf-8").replace(PLACEHOLDER, build_id)
            for name, mark in CODE_PLACEHOLDERS.items():
                text = text.replace(mark, code[name])
            if not dst.exists() or dst.read_text(encoding="utf-8") != text:
                dst.write_text(text, encoding="utf-8")
        else:
            copy_if_changed(src, dst)
    # The page's own files as served; sw.js is not in the offline copy (the browser keeps it).
    shell = {rel: content_hash(site / rel) for rel in PAGE_FILES if rel != "sw.js"}
    shell.update(code)
    codes = language_codes(files)
    listing = json.dumps({"build": build_id, "languages": codes, "page": shell, "files": files},
                         separators=(",", ":"))
    (site / "files.json").write_text(listing + "\n", encoding="utf-8")
    # What a first visit needs of the list before its start screen (a fiftieth of it): the
    # entries of the start and soon groups, and only the paths of the rest, so that the page
    # knows a file is on its way before files.json is in.
    first = [f for f in files if f[2] in ("start", "soon")]
    names = [f[0] for f in files if f[2] not in ("start", "soon")]
    start_listing = json.dumps({"build": build_id, "languages": codes, "files": first, "names": names},
                               separators=(",", ":"))
    (site / "start.json").write_text(start_listing + "\n", encoding="utf-8")

    brotli = brotli_module()
    served = ["tallyfruit.js", "tallyfruit.wasm", "files.json", "start.json", *PAGE_FILES] + ["assets/" + f[0] for f in files]
    for rel in served:
        compress_twins(site / rel, brotli)
    (site / "BUILD").write_text(build_id + "\n", encoding="utf-8")
    print(build_id)
    return 0


if __name__ == "__main__":
    sys.exit(main())
