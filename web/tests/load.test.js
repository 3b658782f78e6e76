// The page's files arrive scene by scene: the start screen and its menu need nothing fetched
// after them, the chooser does not wait for the levels' files, a seeded run goes exactly as on
// the desktop however long the files take (the game clock stands still while a scene waits),
// and a sound asked for before its file is in is fetched and heard.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const h = require("./harness");

let server;
before(async () => { server = await h.startServer(); });
after(async () => { if (server) await server.stop(); });

const CHOOSER = "scenes.scene_choose_level";
const listing = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));

// Holds the answers to requests whose path matches `pattern` until release(path) (or, with
// `ms`, that long after they are asked). The page fetches past its service worker here, so
// every request is seen.
async function holdRequests(page, pattern, ms) {
  await page.setBypassServiceWorker(true);
  await page.setRequestInterception(true);
  const held = new Map(), released = new Set();
  page.on("request", (r) => {
    const p = new URL(r.url()).pathname;
    if (!pattern.test(p) || released.has(p)) return r.continue();
    if (ms !== undefined) return setTimeout(() => r.continue().catch(() => {}), ms);
    held.set(p, r);
  });
  return {
    held,
    release(p) {
      released.add(p);
      const r = held.get(p);
      held.delete(p);
      if (r) r.continue().catch(() => {});
    },
  };
}

test("a tap on Start brings the chooser within a second, warm or with the levels' files still out", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    // Milliseconds from a tap on Start to the chooser's scene being made.
    const tapStart = async (page) => {
      const t = await page.evaluate(() => performance.now());
      await page.touchscreen.tap(384, 392);
      await h.waitFor(page, (a) => tfPage.shown[a.name] > a.t, { t, name: CHOOSER }, 20000);
      return page.evaluate((a) => tfPage.shown[a.name] - a.t, { t, name: CHOOSER });
    };

    // Cold, with every level picture held back: the chooser needs none of them.
    const context = await browser.createBrowserContext();
    const cold = await h.openPage(context);
    const levelFiles = new Set(listing.files.filter((f) => f[2] !== "start" && /^images\/levels\/level\d\//.test(f[0])).map((f) => "/assets/" + f[0]));
    const levels = await holdRequests(cold, { test: (p) => levelFiles.has(p) });
    await cold.goto(server.url);
    await h.waitForStart(cold);
    await new Promise((r) => setTimeout(r, 800));
    // The tap comes once the background has asked for some of the levels' pictures (it does
    // so after the whole list of files and the start screen's music).
    for (let i = 0; i < 100 && levels.held.size === 0; i++) await new Promise((r) => setTimeout(r, 100));
    const coldWait = await tapStart(cold);
    assert.ok(coldWait < 1000, `the chooser came ${coldWait} ms after the tap`);
    assert.ok(levels.held.size > 0, "the levels' pictures were still out");
    assert.equal(await cold.evaluate(() => tfPage.assetsReady), false);
    for (const p of [...levels.held.keys()]) levels.release(p);
    await context.close();

    // Warm: a second visit, everything in the page's cache.
    const page = await h.openPage(browser);
    await page.goto(server.url);
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0 && navigator.serviceWorker.controller !== null, undefined, 60000);
    await page.reload();
    await h.waitForStart(page);
    await new Promise((r) => setTimeout(r, 800));
    const warmWait = await tapStart(page);
    assert.ok(warmWait < 1000, `warm, the chooser came ${warmWait} ms after the tap`);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

// The events of a run as the desktop's --trace writes them, up to the third right answer.
const upToThirdAnswer = (events) => events.slice(0, events.findIndex((e) => e.name === "score_updated" && e.data.countCorrect === 3) + 1);

test("a seeded run from the start screen gives the desktop's trace while its scenes wait for files", { timeout: 240000 }, async (t) => {
  const desktop = process.env.TALLYFRUIT_DESKTOP || path.join(h.ROOT, "build", "tallyfruit");
  if (!fs.existsSync(desktop)) return t.skip("no desktop program at " + desktop);
  const data = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-seeded-"));
  const traceFile = path.join(data, "trace.jsonl");
  const browser = await h.launch({ autoplaySound: false });
  try {
    execFileSync(desktop, ["--headless", "--seed", "3", "--autoplay", "correct", "--lang", "en", "--data-dir", data,
      "--trace", traceFile, "--run-ms", "30000"], { stdio: "ignore", env: { ...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy" } });
    const want = upToThirdAnswer(fs.readFileSync(traceFile, "utf8").trim().split("\n").map((l) => JSON.parse(l)));
    assert.ok(want.length > 20, "the desktop run reached the third answer");

    const page = await h.openPage(browser);
    // Sound stays locked, as on a phone before the first tap (headless chromium would let the
    // page sound): every sound then runs on the game clock, as in the desktop's headless run.
    await page.evaluateOnNewDocument(() => {
      const Real = window.AudioContext || window.webkitAudioContext;
      class Locked extends Real {
        constructor(...a) { super(...a); super.suspend(); }
        get state() { return "suspended"; }
        resume() { return Promise.resolve(); }
      }
      window.AudioContext = window.webkitAudioContext = Locked;
    });
    // The chooser's and the first level's pictures come 1.5 s after they are asked for.
    await holdRequests(page, /^\/assets\/images\/(sceneChooseLevel|levels\/level1)\//, 1500);
    await page.goto(server.url + "?seed=3&autoplay=correct&lang=en");
    await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 3", 120000);
    const got = upToThirdAnswer(await page.evaluate(() => tfPage.events));
    assert.deepEqual(got, want);
    assert.ok(await page.evaluate(() => tfPage.waits > 0), "a scene waited for its files");
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
    fs.rmSync(data, { recursive: true, force: true });
  }
});

test("a spoken number asked for before its file is in is fetched and heard to its end", { timeout: 180000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    const numbers = await holdRequests(page, /^\/assets\/voiceovers\/numbers\//);
    await page.goto(server.url + "?level=1&seed=2&autoplay=correct&lang=en");
    // Each number is let through 1.5 s after the game asks to say it.
    const asked = new Set();
    const letThrough = setInterval(async () => {
      const files = await page.evaluate(() => tfPage.events.filter((e) => e.name === "sound" && e.data.file.startsWith("voiceovers/numbers/")).map((e) => e.data.file)).catch(() => []);
      for (const f of files) {
        if (asked.has(f)) continue;
        asked.add(f);
        setTimeout(() => numbers.release("/assets/" + f), 1500);
      }
    }, 100);
    try {
      await h.waitForEvent(page, "e.name === 'score_updated' && e.data.countCorrect === 2", 90000);
    } finally {
      clearInterval(letThrough);
    }
    const first = [...asked][0];
    const events = await page.evaluate(() => tfPage.events);
    const said = events.findIndex((e) => e.name === "sound" && e.data.file === first);
    const next = events.slice(said + 1).find((e) => e.name === "sound");
    // The pop follows the number's end: its file's wait plus its own length, not at once.
    assert.ok(next.t - events[said].t >= 1000, `the sound after ${first} came ${next.t - events[said].t} ms later`);
    assert.deepEqual(h.errors(page), []);
  } finally {
    await browser.close();
  }
});

test("the start screen and its menu draw only what came before them; the start music, fetched after, plays once it is in", { timeout: 180000 }, async () => {
  const browser = await h.launch({ autoplaySound: false });
  try {
    const page = await h.openPage(browser);
    // A phone's browser keeps sound suspended until a tap: the music is asked for while muted.
    await h.soundOnlyAfterATap(page);
    const music = "/assets/sounds/snd-gameAndStageStart.mp3";
    const later = new Set(listing.files.filter((f) => f[2] !== "start").map((f) => "/assets/" + f[0]));
    assert.ok(later.has(music));
    const held = await holdRequests(page, { test: (p) => later.has(p) });
    await page.goto(server.url);
    await h.waitForStart(page);
    await page.touchscreen.tap(60, 700);  // the lawn: sound unlocks while the music is still out
    await h.waitFor(page, () => Module.SDL2.audioContext.state === "running", undefined, 10000);
    // How many of 20 looks over two seconds find the mixer playing (the music never stops; the
    // squeaks of a jump last under a second, every three to five seconds).
    const playingLooks = () => page.evaluate(async () => {
      let n = 0;
      for (let i = 0; i < 20; i++) {
        if (Module.ccall("tf_web_mixer_playing", "number", [], []) > 0) n++;
        await new Promise((r) => setTimeout(r, 100));
      }
      return n;
    });
    assert.ok(held.held.has(music), "the start music is fetched after the start screen");
    assert.ok((await playingLooks()) < 20, "no music before its file is in");
    held.release(music);
    await h.waitFor(page, () => Module.ccall("tf_web_mixer_playing", "number", [], []) > 0, undefined, 10000);
    assert.equal(await playingLooks(), 20, "the start music plays once it is in");
    // The menu opens on what the start screen fetched: no picture or text of it is missing.
    await page.keyboard.press("m");
    await h.waitForEvent(page, "e.name === 'slideout menu show end'");
    await new Promise((r) => setTimeout(r, 500));
    assert.ok(held.held.size > 0, "the other files were still out");
    assert.deepEqual(h.errors(page), []);
    for (const p of [...held.held.keys()]) held.release(p);
  } finally {
    await browser.close();
  }
});

test("with files.json unreadable after the start screen, a tap on Start still changes the scene and the page says why", { timeout: 120000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.setBypassServiceWorker(true);
    await page.setRequestInterception(true);
    page.on("request", (r) => (new URL(r.url()).pathname === "/files.json" ? r.respond({ status: 404, body: "" }) : r.continue()));
    await page.goto(server.url);
    await h.waitForStart(page);
    await h.waitFor(page, () => tfPage.events.length > 0);
    await page.touchscreen.tap(384, 392);
    await h.waitForEvent(page, `e.name === 'scene_change' && e.data.sceneName === '${CHOOSER}'`, 20000);
    await h.waitFor(page, (name) => tfPage.shown[name] !== undefined, CHOOSER, 20000);
    assert.ok(h.errors(page).some((e) => /cannot read the list of files/.test(e)), "the page said it has no list");
  } finally {
    await browser.close();
  }
});
