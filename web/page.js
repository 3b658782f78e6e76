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
  let syncing = false, again = false;
  function persist() {
    if (!window.FS_ready) return;
    rememberLanguage(savedLanguage());
    if (syncing) { again = true; return; }
    syncing = page.saving = true;
    FS.syncfs(false, (err) => {
      syncing = page.saving = false;
      if (err) console.error("tallyfruit: cannot keep the saved progress: " + err);
      else page.saves++;
      if (again) { again = false; persist(); }
    });
  }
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
  let heldPuts = [];
  function keep(url, res) {
    page.caching++;
    cache.put(url, res).catch(() => {}).finally(() => { page.caching--; });
  }

  async function fetchFile(url) {
    await cacheReady;
    if (cache && !cacheEmpty) {
      const hit = await cache.match(url);
      if (hit) return new Uint8Array(await hit.arrayBuffer());
    }
    const res = await fetch(url);
    if (!res.ok) throw new Error(url + ": " + res.status);
    const body = await res.clone().arrayBuffer();
    page.bytesFetched += body.byteLength;
    if (cache) {
      if (heldPuts) { page.caching++; heldPuts.push([url, res]); } else keep(url, res);
    }
    return new Uint8Array(body);
  }
  function releasePuts() {
    const held = heldPuts || [];
    heldPuts = null;
    // files.json last: a cache that has it holds everything fetched before it.
    held.sort((a, b) => (a[0] === "files.json") - (b[0] === "files.json"));
    for (const [url, res] of held) { page.caching--; keep(url, res); }
  }

  // Resolves with the number of files that could not be fetched.
  async function fetchAll(list, into) {
    let next = 0, failed = 0;
    async function worker() {
      while (next < list.length) {
        const entry = list[next++], path = entry[0];
        try {
          const data = await fetchFile(assetUrl(entry));
          into(path, data);
        } catch (e) {
          failed++;
          console.error("tallyfruit: cannot fetch " + path + " (" + e.message + ")");
        }
      }
    }
    await Promise.all(Array.from({ length: 12 }, worker));
    return failed;
  }

  function writeAsset(path, data) {
    const full = "/assets/" + path;
    try {
      FS.mkdirTree(full.substring(0, full.lastIndexOf("/")));
      FS.writeFile(full, data);
    } catch (e) {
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

  const listPromise = fetchFile("files.json").then((bytes) => JSON.parse(new TextDecoder().decode(bytes)));
  const wasmPromise = fetchFile(CODE_WASM);
  // The shell of the page goes into the cache too, so it starts with no network.
  cacheReady.then(() => {
    for (const url of ["./", "page.js", CODE_JS, "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"])
      fetchFile(url).catch(() => {});
  });

  // The content area is at least 768 x 1024 units; pictures double at 1.5 pixels per unit.
  page.hiRes = Math.min(pixels[0] / 768, pixels[1] / 1024) >= 1.5;
  // Starting inside a level skips the start screen: everything is fetched first then.
  const everythingFirst = params.has("level");

  let restList = [];
  let fileList = { files: [] };
  // The page's own words (the text field) follow the language too.
  function playing(lang) {
    page.lang = lang;
    document.documentElement.lang = lang;
  }
  function planFiles(list, lang) {
    playing(lang);
    const first = listFor(list.files, "start", page.hiRes, lang);
    restList = listFor(list.files, "rest", page.hiRes, lang);
    if (everythingFirst) { first.push(...restList); restList = []; }
    return first;
  }
  const firstFiles = listPromise.then(async (list) => {
    fileList = list;
    if (Array.isArray(list.languages)) page.languages = list.languages.filter((c) => typeof c === "string");
    const first = planFiles(list, chooseLanguage(page.languages, rememberedLanguage()));
    const got = [];
    await fetchAll(first, (p, data) => got.push([p, data]));
    performance.mark("tf-start-files");
    return got;
  }).catch((e) => {
    console.error("tallyfruit: cannot read the list of files: " + e);
    return [];
  });
  let dataRead;
  const dataReadPromise = new Promise((resolve) => { dataRead = resolve; });

  // The saved choice, read from the data folder, settles the language. Seldom different from
  // the one guessed (localStorage was cleared, or another tab switched): its start files then.
  async function settleLanguage(files) {
    for (const [p, data] of files) writeAsset(p, data);
    const saved = savedLanguage();
    rememberLanguage(saved);
    const lang = chooseLanguage(page.languages, saved);
    if (lang === page.lang) return;
    const first = planFiles(fileList, lang).filter((f) => f[4] !== "");
    await fetchAll(first, writeAsset);
  }

  // Another language's files, before the game switches to it (eng::web::fetchLanguage):
  // written into the file system and kept in the page's cache, so an offline start can play
  // it. Resolves true once all are in, false when one could not be fetched.
  async function fetchLanguage(code) {
    await firstFiles;
    if (!page.languages.includes(code)) {
      console.error("tallyfruit: no language '" + code + "' to fetch");
      return false;
    }
    const failed = await fetchAll(ownFiles(fileList, code), writeAsset);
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
    instantiateWasm(imports, receive) {
      wasmPromise
        .then((bytes) => { performance.mark("tf-code-fetched"); return WebAssembly.instantiate(bytes, imports); })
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
      Promise.all([firstFiles, dataReadPromise]).then(([files]) => settleLanguage(files))
        .catch((e) => console.error("tallyfruit: cannot lay out the files: " + e))
        .finally(() => Module.removeRunDependency("tf-assets"));
    }],
    onRuntimeInitialized() { window.FS_ready = true; },
    postRun: [function () {
      // The rest in the background; scene changes wait for it (engine_web.cpp).
      fetchAll(restList, writeAsset).then(() => { page.assetsReady = true; });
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
  const script = document.createElement("script");
  script.src = CODE_JS;
  document.body.appendChild(script);
})();
