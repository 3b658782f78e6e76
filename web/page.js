// The page around the game: picks the device profile and picture resolution from the
// viewport and the language as the game itself would, fetches what the start screen needs
// before the game starts and the rest in the background (the English files and those of the
// one language played, keeping every fetched file in the page's cache, for offline starts),
// mounts the data folder on IndexedDB, passes the address's test options to the game, and
// carries the small calls between the game and the page (trace, text field, links, back
// button, the files of another language).
"use strict";

(function () {
  // Every file of the page is a resource entry (the tests and budgets read them).
  if (performance.setResourceTimingBufferSize) performance.setResourceTimingBufferSize(5000);
  const BUILD = "__TALLYFRUIT_BUILD__";
  const CACHE = "tallyfruit-" + BUILD;
  // The code and the assets are asked for with their content hashes (stage.py, files.json):
  // the offline copy is keyed by them, so a new build finds its unchanged files in the old one.
  const CODE_JS = "tallyfruit.js?v=__TALLYFRUIT_JS_HASH__", CODE_WASM = "tallyfruit.wasm?v=__TALLYFRUIT_WASM_HASH__";
  const assetUrl = (f) => "assets/" + f[0] + (f[5] ? "?v=" + f[5] : "");
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById("canvas");
  const field = document.getElementById("field");
  const loading = document.getElementById("loading");

  // ---- device profile and pixel size ----
  const dpr = window.devicePixelRatio || 1;
  const viewW = Math.max(1, window.innerWidth), viewH = Math.max(1, window.innerHeight);
  const device = params.get("device") || (viewH / viewW >= 1.6 ? "iPhoneTall" : "iPad");
  const pixels = [Math.round(viewW * dpr), Math.round(viewH * dpr)];

  // The game draws letterboxed at the canvas's own pixel size; the page only scales it down
  // to CSS pixels and centres it.
  function fitCanvas() {
    const w = canvas.width, h = canvas.height;
    if (!w || !h) return;
    const s = Math.min(window.innerWidth / w, window.innerHeight / h);
    const cw = w * s, ch = h * s;
    canvas.style.width = cw + "px";
    canvas.style.height = ch + "px";
    canvas.style.left = (window.innerWidth - cw) / 2 + "px";
    canvas.style.top = (window.innerHeight - ch) / 2 + "px";
    // The loading sign: small beside the game, low on the meadow, whatever the screen.
    const sign = document.getElementById("wait"), size = Math.round(Math.max(56, Math.min(112, cw * 0.15)));
    sign.style.width = sign.style.height = size + "px";
    sign.style.left = (window.innerWidth - size) / 2 + "px";
    sign.style.top = (window.innerHeight - ch) / 2 + ch * 0.88 - size + "px";
    if (page.inputBox) placeInput();
  }
  window.addEventListener("resize", fitCanvas);

  // ---- the address's test options, as the command line has them ----
  const args = ["--device", device, "--data-dir", "/data", "--assets", "/assets"];
  for (const name of ["seed", "level", "autoplay", "autoplay-end", "sound", "player"]) {
    const v = params.get(name);
    if (v !== null) args.push("--" + name, v);
  }
  const traceConsole = params.get("trace") === "console";

  // ---- the language, in the game's own order (Engine::chooseLanguage) ----
  // The browser's languages come first: the game reads them as a desktop's, from the LANGUAGE
  // environment variable (a colon list). A language a grown-up picked in the game, saved as
  // "lang" in settings.json, overrides them; ?lang= overrides both, for this visit only, and
  // goes to the game as --lang (a code the game does not have is logged there: English).
  // The page works out the same answer itself, to fetch only that language's files: it cannot
  // wait for the game to say, since the files are fetched while the game's code loads. The
  // saved choice is mirrored into localStorage at every save, so it is known at once; the
  // saved file itself is read as soon as IndexedDB is, and wins if the two disagree.
  let askedLang = params.get("lang") || "";
  if (askedLang && !/^[A-Za-z0-9_-]{1,16}$/.test(askedLang)) {
    console.error("tallyfruit: ?lang=" + askedLang + " is not a language code; not used");
    askedLang = "";
  }
  if (askedLang) args.push("--lang", askedLang);
  const browserLanguages = (navigator.languages && navigator.languages.length ? [...navigator.languages]
    : [navigator.language || ""]).filter((t) => t);
  const LANG_KEY = "tallyfruit-lang";

  // "pt_BR.UTF-8" -> "pt-br"; the language part: "pt". As the game's matchLanguage has them.
  const normalTag = (tag) => tag.split(/[.@]/)[0].replace(/_/g, "-").toLowerCase();
  const languagePart = (tag) => tag.split(/[-_.@]/)[0].toLowerCase();
  // The code the game has for a tag: the exact code, else the same language of another region.
  function matchLanguage(tag, have) {
    const want = normalTag(tag);
    if (!want || want === "c" || want === "posix") return "";
    return have.find((c) => normalTag(c) === want) || have.find((c) => languagePart(c) === languagePart(tag)) || "";
  }
  function chooseLanguage(have, saved) {
    if (askedLang) return have.includes(askedLang) ? askedLang : "en";
    let code = "";
    for (const tag of browserLanguages) if ((code = matchLanguage(tag, have))) break;
    if (typeof saved === "string" && have.includes(saved)) code = saved;
    return code || "en";
  }
  // What settings.json says ("lang", or undefined), once the data folder is read.
  function savedLanguage() {
    try {
      if (!FS.analyzePath("/data/settings.json").exists) return undefined;
      const s = JSON.parse(new TextDecoder().decode(FS.readFile("/data/settings.json")));
      return s && typeof s === "object" ? s.lang : undefined;
    } catch (e) {
      return undefined;  // the game keeps a broken file aside and says so itself
    }
  }
  function rememberLanguage(saved) {
    try {
      if (typeof saved === "string") localStorage.setItem(LANG_KEY, saved);
      else localStorage.removeItem(LANG_KEY);
    } catch (e) { /* no storage for this page: the saved file still decides, a little later */ }
  }
  function rememberedLanguage() {
    try { return localStorage.getItem(LANG_KEY) || undefined; } catch (e) { return undefined; }
  }

  // ---- the calls the game makes (engine/web.hpp, audio_web.cpp, native_web.cpp) ----
  const page = {
    build: BUILD,
    device: device,
    pixels: pixels,
    hiRes: false,
    assetsReady: false,
    lang: "en",          // the language whose files are fetched (the one the game plays)
    languages: ["en"],   // the codes the game has
    events: [],          // every bus event, as --trace writes it
    bytesFetched: 0,     // bytes of page files fetched from the network (not the cache)
    startBytes: 0,       // ... of those, before the start screen was drawn
    firstFrameAt: null,  // ms since navigation when the start screen was first drawn
    exitStatus: null,
    inputBox: null,
    leaving: false,      // the game asked to leave (the back key at the start screen)
    saves: 0,            // copies of the data folder finished in IndexedDB
    saving: false,       // a copy is under way
    caching: 0,          // files on their way into the page's cache
    trace(line) {
      try { page.events.push(JSON.parse(line)); } catch (e) { console.error("tallyfruit: bad trace line " + line); }
      if (traceConsole) console.log(line);
      if (page.onEvent) page.onEvent(page.events[page.events.length - 1]);
    },
    ended(status) { page.exitStatus = status; },
    firstFrame() {
      page.firstFrameAt = performance.now();
      page.startBytes = page.bytesFetched;
      releasePuts();
      checkForUpdate();
      loading.style.display = "none";
      fitCanvas();
      canvas.style.visibility = "visible";
      canvas.focus();
    },
    persist: persist,
    fetchLanguage: fetchLanguage,
    showInput(x, y, w, h, contentW, numeric, text) {
      page.inputBox = { x, y, w, h, contentW };
      field.inputMode = numeric ? "numeric" : "text";
      field.setAttribute("pattern", numeric ? "[0-9]*" : ".*");
      field.value = text;
      field.style.display = "block";
      placeInput();
      field.focus();
    },
    // The game's field moved (its panel slides): the input follows it.
    moveInput(x, y, w, h, contentW) {
      if (!page.inputBox) return;
      page.inputBox = { x, y, w, h, contentW };
      placeInput();
    },
    hideInput() {
      page.inputBox = null;
      field.style.display = "none";
      field.blur();
      canvas.focus();
    },
    setInputText(text) { if (field.value !== text) field.value = text; },
    offered: [],         // files handed over: {name, type, bytes, how} (the tests read them)
    // A file the game hands to the grown-up: the share sheet with the file where the browser
    // has one (phones, tablets), else a download under its own name.
    offerFile(name, type, bytes) {
      const blob = new Blob([bytes], { type: type });
      const entry = { name: name, type: type, bytes: bytes, how: "download" };
      page.offered.push(entry);
      const download = () => {
        const url = URL.createObjectURL(blob);
        const a = document.createElement("a");
        a.href = url;
        a.download = name;
        a.style.display = "none";
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
      };
      let file = null;
      try { file = new File([blob], name, { type: type }); } catch (e) { file = null; }
      if (file && navigator.canShare && navigator.share && navigator.canShare({ files: [file] })) {
        entry.how = "share";
        navigator.share({ files: [file], title: name }).catch((err) => {
          // A grown-up who closes the sheet wants nothing; a sheet that failed gets the download.
          if (err && err.name === "AbortError") return;
          entry.how = "download";
          download();
        });
        return true;
      }
      download();
      return true;
    },
    open(url) {
      if (url.startsWith("mailto:")) {
        window.location.href = url;  // the mail program's draft; the page stays
        return true;
      }
      const w = window.open(url, "_blank");
      if (!w) return false;
      try { w.opener = null; } catch (e) { /* another origin */ }
      return true;
    },
  };
  window.tfPage = page;

  // Once the start screen is up, so the check does not compete with the start.
  function checkForUpdate() {
    if (page.registration && !page.updateAsked) {
      page.updateAsked = true;
      page.registration.update().catch((e) => console.warn("tallyfruit: no update check: " + e));
    }
  }

  function placeInput() {
    const b = page.inputBox, r = canvas.getBoundingClientRect();
    const s = r.width / b.contentW;
    field.style.left = r.left + b.x * s + "px";
    field.style.top = r.top + b.y * s + "px";
    field.style.width = b.w * s + "px";
    field.style.height = b.h * s + "px";
    field.style.fontSize = Math.max(16, b.h * s * 0.55) + "px";  // 16 px or more: no zoom on iOS
  }
  field.addEventListener("input", () => Module.ccall("tf_web_input", null, ["string"], [field.value]));
  field.addEventListener("keydown", (e) => {
    e.stopPropagation();
    if (e.key === "Enter") {
      e.preventDefault();
      Module.ccall("tf_web_submit", null, [], []);
    }
  });
  canvas.addEventListener("pointerdown", () => { if (!page.inputBox) canvas.focus(); });

  // ---- saved progress on IndexedDB ----
  // The data folder /data lives in memory and is kept in IndexedDB (emscripten's IDBFS, one
  // record per path). Each file the game writes there is copied on its own, in a transaction
  // started in the same call as the write, so a browser killed a moment later still has it
  // (fileWritten). A comparison of the whole folder with the store follows (persist), for what
  // no write announces: a file kept aside under another name, an undo copy removed. It writes
  // only the entries whose time differs, so after the direct copies it writes nothing more.
  const DATA = "/data";
  let syncing = false, again = false, reconcileQueued = false;
  function persist() {
    if (!window.FS_ready) return;
    rememberLanguage(savedLanguage());
    if (syncing) { again = true; return; }
    syncing = page.saving = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      page.saving = page.writing > 0;
      if (err) console.error("tallyfruit: cannot keep the saved progress: " + err);
      else page.saves++;
      if (again) { again = false; persist(); }
    });
  }
  // Once the game's frame is over: a removal that follows a write in the same step is seen.
  function reconcileSoon() {
    if (reconcileQueued) return;
    reconcileQueued = true;
    Promise.resolve().then(() => { reconcileQueued = false; persist(); });
  }
  page.writing = 0;     // single-file copies on their way into IndexedDB
  page.written = [];    // the latest copies: {path, bytes, at (ms, performance.now), ms to commit}
  function fileWritten(path) {
    path = path.replace(/\/+/g, "/");
    const db = IDBFS.dbs[DATA];
    if (!db) { reconcileSoon(); return; }  // the store is not open yet: the folder's copy opens it
    const entries = [];
    try {
      // The folders between /data and the file first, as IDBFS keeps them (a start reads them
      // in order of path and makes each folder before its files).
      for (let at = path.indexOf("/", DATA.length + 1); at > 0; at = path.indexOf("/", at + 1)) {
        const dir = path.substring(0, at), st = FS.stat(dir);
        entries.push([dir, { timestamp: st.mtime, mode: st.mode }]);
      }
      const st = FS.stat(path);
      entries.push([path, { timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path) }]);
    } catch (e) {
      console.error("tallyfruit: cannot read " + path + " to keep it: " + e);
      reconcileSoon();
      return;
    }
    const started = performance.now();
    const note = { path: path, bytes: entries[entries.length - 1][1].contents.length, at: started, ms: null };
    let tx;
    try {
      // "relaxed": the copy is in the browser's store once the transaction completes, which is
      // what a killed browser needs; the operating system writes it to the disk in its time.
      tx = db.transaction([IDBFS.DB_STORE_NAME], "readwrite", { durability: "relaxed" });
      const store = tx.objectStore(IDBFS.DB_STORE_NAME);
      for (const [key, entry] of entries) store.put(entry, key);
    } catch (e) {
      console.error("tallyfruit: cannot keep " + path + ": " + e);
      reconcileSoon();
      return;
    }
    page.writing++;
    page.saving = true;
    const finished = (ok, why) => {
      page.writing--;
      page.saving = syncing || page.writing > 0;
      if (ok) {
        note.ms = performance.now() - started;
        page.saves++;
      } else {
        console.error("tallyfruit: cannot keep " + path + ": " + why);
        reconcileSoon();  // the folder's copy tries again
      }
    };
    tx.oncomplete = () => finished(true);
    tx.onabort = () => finished(false, tx.error || "the copy was cut off");
    if (tx.commit) tx.commit();  // sent now, not when the page's script next rests
    page.written.push(note);
    if (page.written.length > 50) page.written.shift();
    reconcileSoon();
  }
  page.fileWritten = fileWritten;
  // The page going out of sight or away: the game saves what it holds (its suspend), each file
  // copied as it is written; what the folder's comparison still has to do starts now. A page
  // cannot hold its own unloading, so nothing is left to wait for: the copies are already sent.
  document.addEventListener("visibilitychange", () => {
    const visible = document.visibilityState === "visible";
    if (window.FS_ready) Module.ccall("tf_web_visibility", null, ["number"], [visible ? 1 : 0]);
    if (!visible) persist();
  });
  window.addEventListener("pagehide", persist);

  // ---- the back button is the back key on Android-like profiles ----
  // One history entry of the page's own stands above the page: the back button pops it, the
  // game takes the back key, and the entry is put back unless the game asked to leave.
  let pushed = true;
  history.pushState({ tallyfruit: true }, "");
  window.addEventListener("popstate", () => {
    pushed = false;
    if (page.leaving) return;
    const taken = window.FS_ready && Module.ccall("tf_web_back", "number", [], []);
    if (page.leaving) return;
    if (taken) {
      history.pushState({ tallyfruit: true }, "");
      pushed = true;
    } else {
      history.back();
    }
  });
  page.leave = () => {
    page.leaving = true;
    history.go(pushed ? -2 : -1);
  };

  // ---- files: the page's cache first, then the network (and into the cache) ----
  // A first visit of a build finds its cache empty and skips the look-ups; what it fetches is
  // put in the cache once the start screen is up, so the writes do not slow the start.
  let cache = null, cacheEmpty = true;
  const cacheReady = ("caches" in window ? caches.open(CACHE).catch(() => null) : Promise.resolve(null))
    .then(async (c) => {
      cache = c;
      if (c) cacheEmpty = !(await c.match("files.json"));
    });
  let heldPuts = [], heldDone = Promise.resolve();
  function keep(url, res) {
    page.caching++;
    cache.put(url, res).catch(() => {}).finally(() => { page.caching--; });
  }

  async function fetchFile(url, mode) {
    await cacheReady;
    if (cache && !cacheEmpty) {
      const hit = await cache.match(url);
      if (hit) return new Uint8Array(await hit.arrayBuffer());
    }
    const res = await fetch(url, mode ? { cache: mode } : undefined);
    if (!res.ok) throw new Error(url + ": " + res.status);
    const body = await res.clone().arrayBuffer();
    if (!mode) page.bytesFetched += body.byteLength;  // (the browser's own copy is no fetch)
    if (cache) {
      if (heldPuts) { page.caching++; heldPuts.push([url, res]); }
      else if (url === "files.json") { page.caching++; heldDone.then(() => { page.caching--; keep(url, res); }); }
      else keep(url, res);
    }
    return new Uint8Array(body);
  }
  // The code as a response, for a compile that reads it while it is still arriving: from the
  // page's cache, else the network (counted, and kept as fetchFile keeps what it fetches).
  async function fetchResponse(url) {
    await cacheReady;
    if (cache && !cacheEmpty) {
      const hit = await cache.match(url);
      if (hit) return hit;
    }
    const res = await fetch(url);
    if (!res.ok) throw new Error(url + ": " + res.status);
    res.clone().arrayBuffer().then((body) => {
      page.bytesFetched += body.byteLength;
      performance.mark("tf-code-fetched");
    }, () => {});
    if (cache) {
      const kept = res.clone();
      if (heldPuts) { page.caching++; heldPuts.push([url, kept]); } else keep(url, kept);
    }
    return res;
  }
  function releasePuts() {
    const held = heldPuts || [];
    heldPuts = null;
    // files.json last: a cache that has it holds everything fetched before it.
    held.sort((a, b) => (a[0] === "files.json") - (b[0] === "files.json"));
    // (each was counted in page.caching when it was held)
    heldDone = Promise.all(held.map(([url, res]) => cache.put(url, res).catch(() => {}).finally(() => { page.caching--; })));
  }

  // ---- the assets: the start screen's first, then each scene's as it is asked for ----
  // Every file of this visit (its resolution, English and its language) is fetched once, by a
  // few workers taking the most urgent file first: a scene the game waits for, a voice it
  // asked for, then the background in the order the child will probably need it.
  // At most BACKGROUND fetches of the background at once, so that what the game waits for
  // never queues behind them: it may take up to URGENT more.
  const BACKGROUND = 4, URGENT = 8;
  const written = new Set();   // paths under assets/ in the file system
  const lost = new Set();      // paths that could not be fetched (logged once)
  const urgent = [];           // files the game waits for, first asked first
  let background = [];         // the rest of this visit's files, in order
  const asked = new Map();     // path -> its fetch, once begun
  let running = 0, runningBackground = 0;
  let into = null;              // where a fetched file goes (the file system, once it is there)
  let backgroundOn = false;     // the game runs: the background may go

  function fetchAsset(f, fromBackground) {
    const path = f[0];
    if (!asked.has(path)) {
      running++;
      if (fromBackground) runningBackground++;
      asked.set(path, fetchFile(assetUrl(f)).then((data) => {
        into(path, data);
        return true;
      }, (e) => {
        lost.add(path);
        console.error("tallyfruit: cannot fetch " + path + " (" + e.message + ")");
        return false;
      }).finally(() => {
        running--;
        if (fromBackground) runningBackground--;
        pump();
      }));
    }
    return asked.get(path);
  }
  function pump() {
    while (urgent.length && running - runningBackground < URGENT) {
      const next = urgent.shift();
      if (!asked.has(next[0])) fetchAsset(next, false);
    }
    while (backgroundOn && background.length && runningBackground < BACKGROUND && !urgent.length && running === runningBackground) {
      const next = background.shift();
      if (!asked.has(next[0])) fetchAsset(next, true);
    }
    if (sharper && backgroundOn && sharper.every((f) => written.has(f[0]) || lost.has(f[0]))) {
      sharper = null;
      performance.mark("tf-sharper");
      Module.ccall("tf_web_pictures_sharper", null, [], []);
    }
    if (!running && !urgent.length && !background.length && !page.assetsReady && backgroundOn && listIn) {
      page.assetsReady = true;
      performance.mark("tf-all-files");
      keepShell();
    }
  }
  // Resolves with the number of files of `list` that could not be fetched; they go first.
  async function fetchAll(list) {
    const waiting = list.filter((f) => !asked.has(f[0]));
    urgent.push(...waiting);
    pump();
    const done = await Promise.all(list.map((f) => fetchAsset(f)));
    return done.filter((ok) => !ok).length;
  }

  // The files of this visit under any of these paths (a folder ends with "/"), the English
  // path of a language's own file counting for it.
  // (A picture named by the game is found at either resolution: the renderer picks the twin.)
  const baseOf = (f) => (f[4] !== "" && typeof f[4] === "string" ? f[0].replace(/^lang\/[^/]+\//, "") : f[0]);
  const plain = (p) => p.replace(/@2x(\.[^./]+)$/, "$1");
  const under = (f, paths) => paths.some((p) => (p.endsWith("/") ? baseOf(f).startsWith(p) || f[0].startsWith(p)
    : plain(baseOf(f)) === p || plain(f[0]) === p));
  const matched = new Map();   // memo: the list's key -> its files
  function filesUnder(paths) {
    const key = page.lang + "|" + fileList.files.length + "|" + paths.join("|");
    if (!matched.has(key)) matched.set(key, visitFiles().filter((f) => under(f, paths)));
    return matched.get(key);
  }
  let visit = { key: null, files: [], byPath: new Map() };
  function visitFiles() {
    const key = page.lang + "|" + fileList.files.length;
    if (visit.key !== key) {
      const files = listFor(fileList.files, null, page.hiRes, page.lang);
      visit = { key, files, byPath: new Map(files.map((f) => [f[0], f])) };
    }
    return visit.files;
  }

  // The game asks before a scene change (engine_web.cpp): true once every file under `paths`
  // is in (a file that could not be fetched counts, the game logs it as missing); otherwise
  // they are fetched before anything else.
  page.assetsIn = (paths) => {
    if (!listIn) return false;  // the whole list is on its way (it comes right after the start screen)
    const files = filesUnder(paths).filter((f) => !written.has(f[0]) && !lost.has(f[0]));
    if (!files.length) return true;
    const fresh = files.filter((f) => !asked.has(f[0]) && !urgent.includes(f));
    if (fresh.length) {
      urgent.push(...fresh);
      background = background.filter((f) => !fresh.includes(f));
      pump();
    }
    return false;
  };
  // What the child will probably want next: to the front of the background.
  page.fetchAhead = (paths) => {
    if (!listIn) { aheadLater.push(paths); return; }
    const ahead = filesUnder(paths).filter((f) => !asked.has(f[0]));
    if (!ahead.length) return;
    const set = new Set(ahead);
    background = [...ahead, ...background.filter((f) => !set.has(f))];
  };
  // A sound the game wants now but is not in yet: true while it is on its way (first in line).
  page.assetComing = (path) => {
    if (written.has(path) || lost.has(path)) return false;
    visitFiles();
    const f = visit.byPath.get(path);
    if (!f && !listIn && laterNames.has(path)) {
      comingLater.push(path);  // fetched first once the whole list says which file it is
      return true;
    }
    if (!f) return false;
    if (!asked.has(path) && !urgent.includes(f)) {
      urgent.unshift(f);
      pump();
    }
    return true;
  };

  // The loading sign: only when a scene has waited 300 ms, so a quick change shows nothing.
  const sign = document.getElementById("wait");
  let signTimer = null;
  page.waitingNow = false;
  page.waits = 0;  // how many times a scene waited
  page.waiting = (on) => {
    page.waitingNow = !!on;
    if (on) page.waits++;
    clearTimeout(signTimer);
    if (on) signTimer = setTimeout(() => { sign.style.display = "block"; }, 300);
    else sign.style.display = "none";
  };
  page.shown = {};  // scene -> when the latest change to it was made (ms since navigation)
  page.sceneShown = (name) => { page.shown[name] = performance.now(); };

  function writeAsset(path, data) {
    const full = "/assets/" + path;
    try {
      FS.mkdirTree(full.substring(0, full.lastIndexOf("/")));
      FS.writeFile(full, data);
      written.add(path);
    } catch (e) {
      lost.add(path);
      console.error("tallyfruit: cannot write " + full + ": " + e);
    }
  }

  // Which files a resolution and a language need: those without a double-resolution twin, and
  // of each pair only the one it draws at; the files every language uses ("") and those of
  // `lang` (its code, or a list of codes that holds it). group null: both groups.
  const ofLanguage = (f, lang) => f[4] === lang || (Array.isArray(f[4]) && f[4].includes(lang));
  function listFor(files, group, hiRes, lang) {
    const want = hiRes ? "2x" : "1x";
    return files.filter((f) => (group === null || f[2] === group) && (f[3] === "any" || f[3] === want) &&
      (f[4] === "" || ofLanguage(f, lang)));
  }
  const ownFiles = (list, lang) => listFor(list.files, null, page.hiRes, lang).filter((f) => f[4] !== "");

  // The list of files in two steps: start.json (what the start screen needs, and only the names
  // of the rest) before the start screen, files.json (every file with its hash) right after.
  const parseList = (bytes) => JSON.parse(new TextDecoder().decode(bytes));
  const listPromise = fetchFile("start.json").then(parseList).catch((e) => {
    console.warn("tallyfruit: no start.json (" + e.message + "): the whole list first");
    return fetchFile("files.json").then(parseList).then((list) => Object.assign(list, { whole: true }));
  });
  const wasmPromise = fetchResponse(CODE_WASM);
  const codePromise = fetchFile(CODE_JS);
  // The shell of the page goes into the cache too, so it starts with no network: the copies
  // the browser already holds from loading the page (no second fetch), else the network.
  // Once every asset is in: on a slow line they go before the icons.
  function keepShell() {
    for (const url of ["./", "page.js", "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"]) {
      page.caching++;  // (counted from now: the tests go offline once nothing is on its way)
      fetchFile(url, "force-cache").catch(() => {}).finally(() => { page.caching--; });
    }
  }

  // The content area is at least 768 x 1024 units; pictures double at 1.5 pixels per unit.
  page.hiRes = Math.min(pixels[0] / 768, pixels[1] / 1024) >= 1.5;

  let fileList = { files: [] };  // start.json's files until files.json is in
  let listIn = false;            // fileList is the whole list
  let laterNames = new Set();    // until then: the paths of the other files
  const aheadLater = [], comingLater = [];  // what the game asked for before the whole list
  let wholeList = null;          // resolves once files.json is in (or could not be read)
  function readWholeList() {
    if (wholeList) return wholeList;
    wholeList = (listIn ? Promise.resolve() : fetchFile("files.json").then(parseList).then((list) => {
      if (!Array.isArray(list.files)) throw new Error("files.json lists no files");
      fileList = list;
      matched.clear();
      listIn = true;
      laterNames = new Set();
      background = backgroundOf(list);
      for (const paths of aheadLater.splice(0)) page.fetchAhead(paths);
      visitFiles();
      for (const p of comingLater.splice(0).reverse()) {
        const f = visit.byPath.get(p);
        if (!f) lost.add(p);
        else if (!asked.has(p) && !urgent.includes(f)) urgent.unshift(f);
      }
    })).catch((e) => {
      // The game goes on with the files it has (a scene no longer waits for the list; what it
      // lacks it logs as missing), as with no list at all.
      console.error("tallyfruit: cannot read the list of files: " + e);
      listIn = true;
      matched.clear();
      aheadLater.length = 0;
      for (const p of comingLater.splice(0)) lost.add(p);
    }).finally(() => pump());
    return wholeList;
  }
  // The visit's files after the start screen's: the start music first, then the rest in order.
  function backgroundOf(list) {
    const first = (sharper || []).filter((f) => !asked.has(f[0]));
    const rest = listFor(list.files, null, page.hiRes, page.lang).filter((f) => f[2] !== "start" && !asked.has(f[0]));
    return [...first, ...rest.filter((f) => f[2] === "soon"), ...rest.filter((f) => f[2] !== "soon")];
  }
  // The page's own words (the text field) follow the language too.
  function playing(lang) {
    page.lang = lang;
    document.documentElement.lang = lang;
  }
  // What the start screen draws and says, before the game starts; the rest in the background,
  // each scene's files first when the game asks for them.
  // A first visit at double resolution shows its start screen from the plain pictures (about
  // half the bytes on a slow line), fetches their @2x twins first after it, and then has the
  // game make its pictures again from those (a later visit has its files in its cache).
  let sharper = null;  // those twins, until they are all in
  let plainFirst = false;
  function planFiles(list, lang) {
    playing(lang);
    if (!plainFirst) {
      if (listIn) background = backgroundOf(list);
      return listFor(list.files, "start", page.hiRes, lang);
    }
    sharper = listFor(list.files, "start", true, lang).filter((f) => f[3] === "2x");
    if (listIn) background = backgroundOf(list);
    return listFor(list.files, "start", false, lang);
  }
  // Fetched before the data folder is mounted: held until the file system is there.
  const early = [];
  into = (path, data) => early.push([path, data]);
  const firstFiles = listPromise.then(async (list) => {
    fileList = list;
    listIn = !!list.whole;
    if (Array.isArray(list.names)) laterNames = new Set(list.names);
    if (Array.isArray(list.languages)) page.languages = list.languages.filter((c) => typeof c === "string");
    plainFirst = page.hiRes && cacheEmpty;
    await fetchAll(planFiles(list, chooseLanguage(page.languages, rememberedLanguage())));
    performance.mark("tf-start-files");
  }).catch((e) => {
    console.error("tallyfruit: cannot read the list of files: " + e);
  });
  let dataRead;
  const dataReadPromise = new Promise((resolve) => { dataRead = resolve; });

  // The saved choice, read from the data folder, settles the language. Seldom different from
  // the one guessed (localStorage was cleared, or another tab switched): its start files then.
  async function settleLanguage() {
    into = writeAsset;
    for (const [p, data] of early.splice(0)) writeAsset(p, data);
    const saved = savedLanguage();
    rememberLanguage(saved);
    const lang = chooseLanguage(page.languages, saved);
    if (lang === page.lang) return;
    await fetchAll(planFiles(fileList, lang).filter((f) => f[4] !== ""));
  }

  // Another language's files, before the game switches to it (eng::web::fetchLanguage):
  // written into the file system and kept in the page's cache, so an offline start can play
  // it. Resolves true once all are in, false when one could not be fetched.
  async function fetchLanguage(code) {
    await firstFiles;
    await readWholeList();
    if (!page.languages.includes(code)) {
      console.error("tallyfruit: no language '" + code + "' to fetch");
      return false;
    }
    const failed = await fetchAll(ownFiles(fileList, code));
    if (failed) return false;
    playing(code);
    return true;
  }
  var Module = {
    arguments: args,
    canvas: canvas,
    tfPage: page,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    // The code compiles while it downloads (off the main thread); where the browser cannot
    // (no streaming compile, or a host that does not send .wasm as application/wasm), once it
    // is in.
    instantiateWasm(imports, receive) {
      wasmPromise
        .then(async (res) => {
          if (!WebAssembly.instantiateStreaming) return WebAssembly.instantiate(await res.arrayBuffer(), imports);
          const spare = res.clone();
          try {
            return await WebAssembly.instantiateStreaming(res, imports);
          } catch (e) {
            console.warn("tallyfruit: the code compiles after its download: " + e);
            return WebAssembly.instantiate(await spare.arrayBuffer(), imports);
          }
        })
        .then((result) => { performance.mark("tf-code-ready"); receive(result.instance); })
        .catch((e) => console.error("tallyfruit: cannot start the game: " + e));
      return {};
    },
    preRun: [function () {
      // Saved progress: the data folder comes from IndexedDB before the game reads it.
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      Module.addRunDependency("tf-data");
      FS.syncfs(true, (err) => {
        if (err) console.error("tallyfruit: cannot read the saved progress: " + err);
        dataRead();
        Module.removeRunDependency("tf-data");
      });
      // The browser's languages, as the desktop's environment hands them to the game.
      ENV.LANGUAGE = browserLanguages.join(":");
      // What the start screen needs, before the game starts (fetched while the code loads).
      Module.addRunDependency("tf-assets");
      Promise.all([firstFiles, dataReadPromise]).then(() => settleLanguage())
        .catch((e) => console.error("tallyfruit: cannot lay out the files: " + e))
        .finally(() => Module.removeRunDependency("tf-assets"));
    }],
    onRuntimeInitialized() { window.FS_ready = true; },
    postRun: [function () {
      // The rest in the background; a scene change waits only for its own (engine_web.cpp).
      backgroundOn = true;
      if (!listIn && sharper) background = sharper.filter((f) => !asked.has(f[0]));
      readWholeList();
      pump();
    }],
  };
  window.Module = Module;

  if ("serviceWorker" in navigator) {
    // Asks the server for a new build on every visit: a new one installs beside this one and
    // is what the next start shows.
    navigator.serviceWorker.register("sw.js")
      .then((reg) => {
        page.registration = reg;
        if (page.firstFrameAt !== null) checkForUpdate();
      })
      .catch((e) => console.warn("tallyfruit: no offline copy: " + e));
  }
  // The game's script runs from the bytes fetched (and kept) above: fetched once.
  codePromise.then((bytes) => {
    const script = document.createElement("script");
    script.src = URL.createObjectURL(new Blob([bytes], { type: "text/javascript" }));
    document.body.appendChild(script);
  }, (e) => console.error("tallyfruit: cannot start the game: " + e));
})();
