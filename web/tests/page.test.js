// The page in headless chromium: it starts clean, plays by touch, plays a whole level, keeps
// progress and names across reloads, unlocks sound on the first tap and starts offline; it
// plays the language chosen, fetches only that language's files and switches at run time.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const h = require("./harness");

let server;
before(async () => { server = await h.startServer(); });
after(async () => { if (server) await server.stop(); });

// Files the page fetched from the server, by path under the site.
async function fetchedPaths(page) {
  return page.evaluate(() => performance.getEntriesByType("resource").map((r) => new URL(r.name).pathname));
}

const listing = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));
// A language with its own voice in the site (some may still be on their way).
const voiced = (code) => listing.files.some((f) => f[4] === code && f[0].startsWith(`lang/${code}/voiceovers/`));
const spoken = ["es", "fr", ...listing.languages].filter((c) => c !== "en" && voiced(c));
// The files of a language a visit at 1x fetches, as the server has them.
const languageFiles = (code) => listing.files.filter((f) => f[4] === code && f[3] !== "2x").map((f) => "/assets/" + f[0]).sort();
// The shared font files a visit in a language draws with: English's, and those the language's own
// table names that are not in the language's folder (its own files are among its language files).
function fontsOf(lang) {
  const table = (rel) => (fs.existsSync(path.join(h.SITE, rel)) ? Object.values(JSON.parse(fs.readFileSync(path.join(h.SITE, rel), "utf8"))) : []);
  const shared = (n) => !fs.existsSync(path.join(h.SITE, `assets/lang/${lang}/fonts/${n}`));
  const names = [...table("assets/fonts/fonts.json"), ...(lang === "en" ? [] : table(`assets/lang/${lang}/fonts/fonts.json`).filter(shared))];
  return [...new Set(names.map((n) => "/assets/fonts/" + n))].sort();
}
// A language whose font table names a font English does not use.
const ownFont = listing.languages.find((c) => fontsOf(c).some((f) => !fontsOf("en").includes(f)));
const languageFetches = async (page) => (await fetchedPaths(page)).filter((p) => p.startsWith("/assets/lang/") && p !== "/assets/lang/languages.json").sort();

test("the start screen comes up with no console error, at one resolution, within the byte budgets", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const cases = [
      { scale: 1, hiRes: false, maxBytes: 10e6 },
      { scale: 2, hiRes: true, maxBytes: 22e6 },
    ];
    for (const c of cases) {
      const context = await browser.createBrowserContext();  // a first visit each
      const page = await h.openPage(context, { scale: c.scale });
      await page.goto(server.url);
      await h.waitForStart(page);
      await new Promise((r) => setTimeout(r, 1500));  // the start scene's fade and first moves
      const st = await page.evaluate(() => ({ hiRes: tfPage.hiRes, startBytes: tfPage.startBytes, w: canvas.width, h: canvas.height }));
      assert.equal(st.hiRes, c.hiRes);
      assert.deepEqual([st.w, st.h], [768 * c.scale, 1024 * c.scale], "the canvas draws at the device pixel size");
      assert.ok(st.startBytes > 0 && st.startBytes <= c.maxBytes, `fetched ${st.startBytes} bytes before the start screen`);
      const png = await page.screenshot();
      const colours = await h.colourCount(browser, png);
      assert.ok(colours >= 300, `the start screen shows ${colours} colours`);
      const paths = await fetchedPaths(page);
      const pictures = paths.filter((p) => p.startsWith("/assets/images/") && p.endsWith(".png"));
      const doubles = pictures.filter((p) => p.includes("@2x"));
      if (c.hiRes) {
        // A first visit draws its start screen from the plain pictures, then from their @2x
        // twins, fetched first after it: no other plain twin of a fetched picture.
        const twins = new Set(doubles.map((p) => p.replace("@2x", "")));
        const start = new Set(listing.files.filter((f) => f[2] === "start" && f[3] === "1x" && f[4] === "").map((f) => "/assets/" + f[0]));
        const plainTwins = pictures.filter((p) => twins.has(p));
        assert.deepEqual(plainTwins.filter((p) => !start.has(p)), [], "no single-resolution twin of a fetched picture but the start screen's");
        assert.ok(plainTwins.length > 0, "the start screen came from its plain pictures");
        await h.waitFor(page, () => performance.getEntriesByName("tf-sharper").length > 0, undefined, 30000);
        const fetched = new Set(await fetchedPaths(page));
        assert.deepEqual([...start].filter((p) => !fetched.has(p.replace(/(\.[a-z]+)$/, "@2x$1"))), [], "every start picture's @2x twin came after it");
      } else {
        assert.deepEqual(doubles, [], "no double-resolution picture at 1x");
      }
      assert.deepEqual(h.errors(page), []);
      await context.close();
    }
    const code = ["tallyfruit.js", "tallyfruit.wasm"].reduce((n, f) => n + fs.statSync(path.join(h.SITE, f)).size, 0);
    assert.ok(code <= 4 * 1024 * 1024, `the code is ${code} bytes`);
  } finally {
    await browser.close();
  }
});

test("a touch tap on Start reaches the level chooser; a second finger cannot steal it", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(server.url + "?seed=3");
    await h.waitForStart(page);
    await new Promise((r) => setTimeout(r, 800));
    // A second finger lands elsewhere while the first is down on Start, and lifts first.
    const session = await page.createCDPSession();
    const touch = (type, points) => session.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const start = { x: 384, y: 392, id: 1 }, other = { x: 100, y: 900, id: 2 };
    const chooser = () => tfPage.events.filter((e) => e.name === "scene_change" && e.data.sceneName === "scenes.scene_choose_level").length;
    await touch("touchStart", [start]);
    await touch("touchStart", [start, other]);
    await touch("touchMove", [start]);  // the second finger lifts
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await page.evaluate(chooser), 0, "the second finger's lift did not end the first finger's tap");
    await touch("touchEnd", []);
    const e = await h.waitForEvent(page, "e.name === 'scene_change' && e.data.sceneName === 'scenes.scene_choose_level'", 20000);
    assert.ok(e);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

test("level 3 played by the bot: seven right answers, the perfect-score screen, a typed name in the saved top five", { timeout: 300000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(server.url + "?level=3&seed=1&autoplay=correct&autoplay-end=quit&trace=console");
    // The high-score table asks for a name: the tablet's keyboard types into the page's field.
    await page.waitForSelector("#field", { visible: true, timeout: 150000 });
    await page.type("#field", "Ann Marie-Louise");
    await page.keyboard.press("Enter");
    await h.waitFor(page, () => tfPage.exitStatus !== null, undefined, 60000);
    const st = await page.evaluate(() => ({ status: tfPage.exitStatus, events: tfPage.events }));
    assert.equal(st.status, 0);
    const done = st.events.find((e) => e.name === "level_completed");
    assert.equal(done.data.levelId, 3);
    assert.equal(done.data.scores.countCorrect, 7);
    assert.equal(done.data.scores.countWrong, 0);
    assert.ok(st.events.some((e) => e.name === "sound" && e.data.key === "perfectScore"), "the perfect-score screen played");
    // ?trace=console logs each event as --trace writes it, then a last line at the quit.
    const lines = page.logs.filter((l) => l.type === "log").map((l) => l.text);
    const traced = lines.filter((l) => l.startsWith('{"t":')).map((l) => JSON.parse(l));
    assert.deepEqual(traced.map((e) => e.name), st.events.map((e) => e.name));
    assert.equal(lines[lines.length - 1], "tallyfruit: the game ended with status 0");
    await h.waitFor(page, () => !tfPage.saving && tfPage.saves > 0);

    // A new visit reads the saved record back from IndexedDB.
    const again = await h.openPage(browser);
    await again.goto(server.url);
    await h.waitForStart(again);
    const saved = await again.evaluate(() => JSON.parse(new TextDecoder().decode(FS.readFile("/data/databox_custom.json"))));
    const names = saved.topScores.map((row) => row.name);
    assert.ok(names.includes("Ann Marie-L"), `top five: ${JSON.stringify(saved.topScores)}`);  // cut to 11 bytes
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

test("two questions played, the page reloaded: the level resumes at the third", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(server.url + "?level=1&seed=5&autoplay=correct");
    await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 2", 60000);
    await h.waitFor(page, () => !tfPage.saving && tfPage.saves > 0);
    // The bot goes on past the instructions; the level shows its saved place.
    await page.goto(server.url + "?level=1&seed=5&autoplay=correct");
    await h.waitForEvent(page, "e.name === 'level_start'", 30000);
    const first = await h.waitForEvent(page, "e.name === 'score_updated'", 30000);
    assert.equal(first.data.countCorrect, 2);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

test("a wrong address option is logged and the page starts plainly", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const cases = [
      { q: "?level=eleven&seed=3", line: /--level/ },
      { q: "?autoplay=sometimes", line: /--autoplay/ },
      { q: "?device=Toaster", line: /unknown device 'Toaster'/ },
      // ?lang= stays: its files are on their way.
      { q: `?level=eleven&lang=${spoken[0]}`, line: /--level/, lang: spoken[0] },
    ];
    for (const c of cases) {
      const page = await h.openPage(browser);
      await page.goto(server.url + c.q);
      await h.waitForStart(page);
      const first = await h.waitForEvent(page, "e.name === 'scene_change'");
      assert.equal(first.data.sceneName, "scenes.scene_start", c.q);
      const sound = await h.waitForEvent(page, "e.name === 'sound'");
      assert.equal(sound.data.lang, c.lang || "en", c.q);
      const errs = h.errors(page);
      assert.equal(errs.length, 1, `${c.q}: ${JSON.stringify(errs)}`);
      assert.match(errs[0], c.line);
      await page.close();
    }
  } finally {
    await browser.close();
  }
});

test("on an Android profile the browser's back button walks back through the game", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(server.url + "?device=AndroidPhone&level=2&seed=4");
    await h.waitForEvent(page, "e.name === 'scene_change' && e.data.sceneName === 'scenes.scene_instructions'");
    await h.waitFor(page, () => tfPage.assetsReady);
    await page.evaluate(() => history.back());
    await h.waitForEvent(page, "e.name === 'scene_change' && e.data.sceneName === 'scenes.scene_choose_level'", 10000);
    await page.evaluate(() => history.back());
    await h.waitForEvent(page, "e.name === 'scene_change' && e.data.sceneName === 'scenes.scene_start'", 10000);
    assert.equal(new URL(page.url()).search, "?device=AndroidPhone&level=2&seed=4", "the page is still there");
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

test("sound is muted until the first tap, then plays", { timeout: 180000 }, async () => {
  const browser = await h.launch({ autoplaySound: false });
  try {
    const page = await h.openPage(browser);
    await h.soundOnlyAfterATap(page);
    await page.goto(server.url);
    await h.waitForStart(page);
    await new Promise((r) => setTimeout(r, 500));
    const before = await page.evaluate(() => ({ state: Module.SDL2.audioContext.state, playing: Module.ccall("tf_web_mixer_playing", "number", [], []) }));
    assert.deepEqual(before, { state: "suspended", playing: 0 });
    // Sounds asked for while muted still end on time: the start screen's voice and music began.
    assert.ok((await page.evaluate(() => tfPage.events.filter((e) => e.name === "sound").length)) > 0);
    await page.touchscreen.tap(60, 700);  // the lawn: nothing there to press
    await h.waitFor(page, () => Module.SDL2.audioContext.state === "running", undefined, 10000);
    await h.waitFor(page, () => Module.ccall("tf_web_mixer_playing", "number", [], []) > 0, undefined, 5000);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

// The worker's update of the page it controls: resolves with the state the new worker reached
// ("activated" once it took over, "redundant" when its install failed).
function updateWorker(page) {
  return page.evaluate(() => new Promise((resolve) => {
    navigator.serviceWorker.getRegistration().then((reg) => {
      reg.addEventListener("updatefound", () => {
        const w = reg.installing;
        w.addEventListener("statechange", () => { if (w.state === "activated" || w.state === "redundant") resolve(w.state); });
      }, { once: true });
      reg.update().catch(() => resolve("no update"));
    });
  }));
}

test("an update fills its copy before it takes over, fetching only what changed; offline right after, a level plays", { timeout: 240000 }, async () => {
  const os = require("node:os");
  const crypto = require("node:crypto");
  const site = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-site-"));
  fs.cpSync(h.SITE, site, { recursive: true });
  const own = await h.startServer(site, { log: true });
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(own.url);
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0 && navigator.serviceWorker.controller !== null, undefined, 60000);
    const old = await page.evaluate(() => tfPage.build);
    // A new build: a new build id and one asset changed.
    const next = "0123456789abcdef";
    const changed = "manifest.json";
    const hashOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 16);
    for (const f of ["page.js", "sw.js", "files.json", "start.json"]) {
      const p = path.join(site, f);
      fs.writeFileSync(p, fs.readFileSync(p, "utf8").split(old).join(next));
    }
    const asset = path.join(site, "assets", changed);
    const bytes = Buffer.concat([fs.readFileSync(asset), Buffer.from("\n")]);
    const list = JSON.parse(fs.readFileSync(path.join(site, "files.json"), "utf8"));
    list.page["page.js"] = hashOf(fs.readFileSync(path.join(site, "page.js")));
    const entry = list.files.find((f) => f[0] === changed);
    [entry[1], entry[5]] = [bytes.length, hashOf(bytes)];
    fs.writeFileSync(path.join(site, "files.json"), JSON.stringify(list));
    // The start screen's part of the list names the changed asset too.
    const first = JSON.parse(fs.readFileSync(path.join(site, "start.json"), "utf8"));
    const firstEntry = first.files.find((f) => f[0] === changed);
    [firstEntry[1], firstEntry[5]] = [bytes.length, hashOf(bytes)];
    fs.writeFileSync(path.join(site, "start.json"), JSON.stringify(first));
    own.requests.length = 0;

    // Half a site: the list is new, the asset is not yet. The new worker must not take over;
    // the old copy stays whole.
    assert.equal(await updateWorker(page), "redundant");
    assert.ok((await page.evaluate(() => caches.keys())).includes("tallyfruit-" + old), "the old copy is kept");

    // The whole site: the new worker fills its copy and takes over.
    fs.writeFileSync(asset, bytes);
    assert.equal(await updateWorker(page), "activated");
    assert.deepEqual(await page.evaluate(() => caches.keys()), ["tallyfruit-" + next], "the old build's copy is dropped");
    const code = own.requests.filter((r) => r.startsWith("/assets/") || r.startsWith("/tallyfruit."));
    assert.ok(code.length > 0 && code.every((r) => r === "/assets/" + changed), `fetched for the update: ${[...new Set(code)]}`);

    // Offline at once: the new build starts and a whole level plays.
    await own.stop();
    const offline = await h.openPage(browser);
    await offline.goto(own.url + "?level=1&seed=5&autoplay=correct&autoplay-end=quit");
    await h.waitFor(offline, () => tfPage.exitStatus !== null, undefined, 150000);
    const st = await offline.evaluate(() => ({ build: tfPage.build, status: tfPage.exitStatus, events: tfPage.events }));
    assert.equal(st.build, next);
    assert.equal(st.status, 0);
    const done = st.events.find((e) => e.name === "level_completed");
    assert.ok(done && done.data.levelId === 1, "level 1 was played to its end");
    assert.deepEqual(h.errors(offline), []);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
    await own.stop();
    fs.rmSync(site, { recursive: true, force: true });
  }
});

test("with the server stopped, a reload still shows the start screen", { timeout: 180000 }, async () => {
  const own = await h.startServer();
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(own.url);
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0 && navigator.serviceWorker.controller !== null, undefined, 60000);
    await own.stop();
    page.logs.length = 0;
    await page.reload();
    await h.waitForStart(page);
    await new Promise((r) => setTimeout(r, 1000));
    const colours = await h.colourCount(browser, await page.screenshot());
    assert.ok(colours >= 300, `the offline start screen shows ${colours} colours`);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
    await own.stop();
  }
});

// ---- the language a visit plays ----

// Every sound is in `lang`, every spoken one from that language's own files, and some were spoken.
function assertSpokenIn(events, lang, what) {
  const sounds = events.filter((e) => e.name === "sound").map((e) => e.data);
  assert.ok(sounds.length > 0, `${what}: no sound`);
  assert.deepEqual(sounds.filter((s) => s.lang !== lang), [], `${what}: every sound line names ${lang}`);
  const voices = sounds.filter((s) => s.file.includes("voiceovers/"));
  assert.ok(voices.length >= 3, `${what}: ${voices.length} spoken lines`);
  const own = (s) => (lang === "en" ? !s.file.startsWith("lang/") : s.file.startsWith(`lang/${lang}/`));
  assert.deepEqual(voices.filter((s) => !own(s)), [], `${what}: every spoken line from the ${lang} files`);
}

function setBrowserLanguages(page, tags) {
  return page.evaluateOnNewDocument((t) => {
    Object.defineProperty(navigator, "languages", { get: () => t });
    Object.defineProperty(navigator, "language", { get: () => t[0] });
  }, tags);
}

test("the language comes from ?lang= or the browser's languages, and only its files are fetched", { timeout: 300000 }, async () => {
  assert.ok(spoken.length > 0, "no language of the site has its own voice");
  assert.ok(listing.languages.includes("fr"), "the site has French");
  const cases = [
    // A level played: the instructions, the questions and the numbers in that language.
    { q: `?lang=${spoken[0]}&level=1&seed=2&autoplay=correct`, lang: spoken[0] },
    { q: "?lang=xx&level=1&seed=2&autoplay=correct", lang: "en", error: /\?lang=xx: no language 'xx'.*using English/ },
    // The start screen, its language's other files in the background.
    { q: "?seed=3", browser: ["fr-CA", "en"], lang: "fr" },
    { q: "?seed=3", browser: ["sw-KE", "de-AT", "fr"], lang: "de" },
    // Arabic, read from the right in a font of its own: a whole level played, shaped and spoken.
    { q: "?lang=ar&level=1&seed=2&autoplay=correct", lang: "ar", until: "e.name === 'level_completed' && e.data.scores.countCorrect === 7" },
    // Another language that draws with a font of its own.
    ...(ownFont && ownFont !== "ar" ? [{ q: `?lang=${ownFont}&seed=3`, lang: ownFont }] : []),
  ];
  assert.ok(listing.languages.includes("ar"), "the site has Arabic");
  const browser = await h.launch();
  try {
    for (const c of cases) {
      const what = c.q + (c.browser ? " " + JSON.stringify(c.browser) : "");
      const context = await browser.createBrowserContext();  // storage of its own: a first visit
      const page = await h.openPage(context);
      if (c.browser) await setBrowserLanguages(page, c.browser);
      await page.goto(server.url + c.q);
      if (c.q.includes("level=")) {
        await h.waitForEvent(page, c.until || "e.name === 'score_updated' && e.data.countCorrect === 2", c.until ? 120000 : 90000);
        assertSpokenIn(await page.evaluate(() => tfPage.events), c.lang, what);
        await h.waitFor(page, () => tfPage.assetsReady, undefined, 60000);  // the rest of its files
      } else {
        await h.waitForStart(page);
        await h.waitFor(page, () => tfPage.assetsReady, undefined, 60000);
        const sounds = await page.evaluate(() => tfPage.events.filter((e) => e.name === "sound").map((e) => e.data.lang));
        assert.ok(sounds.length > 0 && sounds.every((l) => l === c.lang), `${what}: ${sounds}`);
      }
      assert.equal(await page.evaluate(() => tfPage.lang), c.lang, what);
      assert.deepEqual(await languageFetches(page), languageFiles(c.lang), `${what}: the language files fetched`);
      const fonts = (await fetchedPaths(page)).filter((p) => /^\/assets\/fonts\/.*\.(ttf|otf)$/.test(p)).sort();
      assert.deepEqual(fonts, fontsOf(c.lang), `${what}: the fonts fetched`);
      const errs = h.errors(page);
      if (c.error) {
        assert.equal(errs.length, 1, `${what}: ${JSON.stringify(errs)}`);
        assert.match(errs[0], c.error);
      } else {
        assert.deepEqual(errs, [], what);
      }
      await context.close();
    }
  } finally {
    await browser.close();
  }
});

// The gate asks a product the test cannot read off the screen: it tries the products in turn
// (a wrong answer keeps the question), as fast as the page takes them.
async function solveGate(page) {
  await page.waitForSelector("#field", { visible: true, timeout: 20000 });
  const solved = await page.evaluate(() => {
    const field = document.getElementById("field");
    const products = new Set();
    for (let a = 10; a <= 99; a++) for (let b = 2; b <= 9; b++) products.add(a * b);
    for (const n of [...products].sort((x, y) => x - y)) {
      field.value = String(n);
      field.dispatchEvent(new Event("input"));
      Module.ccall("tf_web_submit", null, [], []);
      if (tfPage.events.some((e) => e.name === "on_parental_gate_solved")) return n;
    }
    return null;
  });
  assert.ok(solved !== null, "no product opened the gate");
}

// The menu's last entry is the grown-ups' corner, behind the gate; "s" shows its settings.
async function openCornerSettings(page) {
  await page.keyboard.press("m");
  await h.waitForEvent(page, "e.name === 'slideout menu show end'");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  await solveGate(page);
  await new Promise((r) => setTimeout(r, 800));
  await page.keyboard.press("s");
}

// Steps the corner's language ("l") until it is `target` or a step fails (the game says so in
// the console); returns the languages switched to.
async function stepLanguageTo(page, target) {
  const failed = () => h.errors(page).filter((e) => /cannot fetch the files of/.test(e));
  const changed = () => page.evaluate(() => tfPage.events.filter((e) => e.name === "language_changed").map((e) => e.data.lang));
  for (let i = 0; i < listing.languages.length && (await changed()).at(-1) !== target; i++) {
    const before = (await changed()).length, failures = failed().length;
    await page.keyboard.press("l");
    for (let t = 0; (await changed()).length === before && failed().length === failures; t++) {
      assert.ok(t < 300, "the language step came to no end");
      await new Promise((r) => setTimeout(r, 100));
    }
    if (failed().length > failures) break;
  }
  return changed();
}

test("a grown-up's switch fetches the new language; later starts play it offline, before the browser's", { timeout: 300000 }, async () => {
  assert.ok(spoken.length > 0, "no language of the site has its own voice");
  const target = spoken[0];
  const own = await h.startServer();
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await setBrowserLanguages(page, ["en-GB"]);
    await page.goto(own.url + "?seed=3");
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0 && navigator.serviceWorker.controller !== null, undefined, 60000);
    assert.deepEqual(await languageFetches(page), [], "an English visit fetches no other language");
    await openCornerSettings(page);
    const changed = await stepLanguageTo(page, target);
    assert.equal(changed.at(-1), target, `switched through ${changed}`);
    const fetched = await languageFetches(page);
    assert.deepEqual(fetched.filter((p) => p.startsWith(`/assets/lang/${target}/`)), languageFiles(target));
    await h.waitFor(page, () => tfPage.caching === 0 && !tfPage.saving && tfPage.saves > 0, undefined, 30000);
    assert.deepEqual(h.errors(page), []);

    // Offline: the saved choice beats the browser's English, from the page's cache.
    await own.stop();
    // Each visit a level of its own: a level left in the middle resumes, with less to say.
    const visit = (level) => `?level=${level}&seed=2&autoplay=correct`;
    for (const forget of [false, true]) {
      // Without the page's own note of the choice, the saved file read from IndexedDB decides.
      // (Cleared as the visit begins: the page leaving writes the note again.)
      const clear = forget && (await page.evaluateOnNewDocument(() => localStorage.clear()));
      page.logs.length = 0;
      await page.goto(own.url + visit(forget ? 2 : 1));
      if (clear) await page.removeScriptToEvaluateOnNewDocument(clear.identifier);
      await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 2", 90000);
      assertSpokenIn(await page.evaluate(() => tfPage.events), target, forget ? "offline, no note" : "offline");
      assert.deepEqual(h.errors(page), []);
    }
    // ?lang= beats the saved choice, for that visit.
    await page.goto(own.url + visit(3) + "&lang=en");
    await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 2", 90000);
    assertSpokenIn(await page.evaluate(() => tfPage.events), "en", "?lang=en");
  } finally {
    await browser.close();
    await own.stop();
  }
});

test("a switch whose files cannot all be fetched keeps the language and says so", { timeout: 180000 }, async () => {
  assert.ok(spoken.length > 0, "no language of the site has its own voice");
  const target = spoken[0];
  const os = require("node:os");
  const site = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-site-"));
  const missing = languageFiles(target).at(-1);
  fs.cpSync(h.SITE, site, { recursive: true, filter: (src) => src !== path.join(h.SITE, missing) });
  const own = await h.startServer(site);
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await setBrowserLanguages(page, ["en-GB"]);
    await page.goto(own.url + "?seed=3");
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.assetsReady, undefined, 60000);
    await openCornerSettings(page);
    const changed = await stepLanguageTo(page, target);
    assert.notEqual(changed.at(-1), target);
    const errs = h.errors(page).filter((e) => !e.startsWith("Failed to load resource"));  // the browser's 404
    assert.equal(errs.length, 2, JSON.stringify(errs));
    assert.ok(errs[0].includes("cannot fetch " + missing.slice("/assets/".length)), errs[0]);
    assert.match(errs[1], new RegExp("cannot fetch the files of " + target));
    // The game goes on in the language it had.
    assert.equal(await page.evaluate(() => tfPage.lang), changed.at(-1) || "en");
  } finally {
    await browser.close();
    await own.stop();
    fs.rmSync(site, { recursive: true, force: true });
  }
});

// "Save as CSV" in the page hands the file over: a download under its own name (headless
// chromium has no share sheet for files), the same bytes the game writes on the desktop.
test("Save as CSV downloads the figures, the bytes the desktop program writes", { timeout: 300000 }, async () => {
  const os = require("node:os");
  const { execFileSync } = require("node:child_process");
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-downloads-"));
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    const cdp = await browser.target().createCDPSession();
    const begun = [], done = [];
    cdp.on("Browser.downloadWillBegin", (e) => begun.push(e));
    cdp.on("Browser.downloadProgress", (e) => { if (e.state === "completed") done.push(e); });
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
    // Some figures first: two right answers of level 2, saved.
    await page.goto(server.url + "?lang=en&seed=4&level=2&autoplay=correct");
    await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 2", 90000);
    const saves = await page.evaluate(() => tfPage.saves);
    await h.waitFor(page, (n) => !tfPage.saving && tfPage.saves > n, saves, 30000);
    await page.goto(server.url + "?lang=en&seed=4");
    await h.waitForStart(page);
    await openCornerSettings(page);
    await page.keyboard.press("c");
    await h.waitFor(page, () => tfPage.offered.length === 1, undefined, 20000);
    const offered = await page.evaluate(() => ({ ...tfPage.offered[0], bytes: Array.from(tfPage.offered[0].bytes) }));
    assert.equal(offered.name, "tallyfruit_progress.csv");
    assert.equal(offered.type, "text/csv");
    for (let t = 0; done.length === 0; t++) {
      assert.ok(t < 200, "the download did not finish");
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(begun[0].suggestedFilename, "tallyfruit_progress.csv");
    const file = fs.readFileSync(path.join(downloads, done[0].guid));
    assert.deepEqual([...file], offered.bytes);
    const csv = file.toString("utf8");
    assert.match(csv, /^player,name,level,right,wrong,first_try,/);
    assert.match(csv, /\n1,Player 1,2,2,0,2,100,/);
    // The desktop program, given the page's record, writes the same bytes.
    const desktop = process.env.TALLYFRUIT_DESKTOP || path.join(__dirname, "..", "..", "build", "tallyfruit");
    if (fs.existsSync(desktop)) {
      const data = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-desktop-"));
      const record = await page.evaluate(() => Array.from(FS.readFile("/data/databox_custom.json")));
      fs.writeFileSync(path.join(data, "databox_custom.json"), Buffer.from(record));
      const script = path.join(data, "in.jsonl");
      fs.writeFileSync(script, [
        { t: 1500, event: "on_parental_gate_solved", data: "pg_grownups" },
        { t: 1510, event: "show_overlay", data: { sceneName: "scenes.scene_overlay_grownups", params: { parentalCategory: "pg_grownups" } } },
        { t: 2200, key: "c" },
      ].map((l) => JSON.stringify(l)).join("\n") + "\n");
      execFileSync(desktop, ["--headless", "--sound", "off", "--lang", "en", "--data-dir", data, "--run-ms", "3000", "--input", script],
        { stdio: "ignore", env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" } });
      assert.deepEqual([...fs.readFileSync(path.join(data, "tallyfruit_progress.csv"))], offered.bytes);
      fs.rmSync(data, { recursive: true, force: true });
    } else {
      console.log("# no desktop program at " + desktop + ": its CSV is not compared");
    }
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});
