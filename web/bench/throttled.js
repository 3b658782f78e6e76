// The page on a slow family line: Chrome's own network throttling (DevTools protocol) on the
// page and on its service worker, 1.6 Mbps down, 750 kbps up, 150 ms latency by default.
// Per run, a fresh browser profile: the first visit's time to the start screen and its bytes
// before it, the wait from a tap on Start to the level chooser on screen (cold: on that first
// visit, 1 s after the start screen; warm: on the next visit, every file in the page's cache).
// Prints one JSON object with the medians and every run's figures.
//   node web/bench/throttled.js [--runs N] [--site DIR] [--kbps N] [--latency MS]
// (after tools/web/build-page.sh; --site serves another staged site, such as an older build's)
"use strict";
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const opt = (name, fallback) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : fallback);
const runs = Number(opt("--runs", 3));
const site = opt("--site", h.SITE);
const kbps = Number(opt("--kbps", 1600));
const latency = Number(opt("--latency", 150));
const conditions = { offline: false, latency, downloadThroughput: (kbps * 1000) / 8, uploadThroughput: (750 * 1000) / 8 };
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

async function throttle(target) {
  const session = await target.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.emulateNetworkConditions", conditions);
}

// Every response the page had when the start screen was first drawn (the body's size where the
// service worker handed it over, as web/bench/budgets.js counts).
const bytesBeforeStart = (page) => page.evaluate(() => [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")]
  .filter((e) => e.responseEnd <= tfPage.firstFrameAt).reduce((n, e) => n + Math.max(e.transferSize || 0, e.encodedBodySize || 0), 0));

// A tap on Start, then the wall time until the chooser is on the screen: the page notes when
// each scene change is made (tfPage.shown); a build without that note held every change until
// all its files were in, and made it on the first frame after tfPage.assetsReady.
async function tapToChooser(page) {
  await page.evaluate(() => {
    window.tfBench = { readyAt: tfPage.assetsReady ? 0 : null };
    const poll = () => {
      if (tfPage.assetsReady && tfBench.readyAt === null) tfBench.readyAt = performance.now();
      else if (tfBench.readyAt === null) setTimeout(poll, 20);
    };
    poll();
  });
  const tapAt = await page.evaluate(() => (tfBench.tapAt = performance.now()));
  await page.touchscreen.tap(384, 392);
  await h.waitForEvent(page, "e.name === 'scene_change' && e.data.sceneName === 'scenes.scene_choose_level'", 20000);
  await h.waitFor(page, () => (tfPage.shown ? tfPage.shown["scenes.scene_choose_level"] > tfBench.tapAt : tfBench.readyAt !== null),
    undefined, 600000);
  return page.evaluate((t0) => {
    const at = tfPage.shown ? tfPage.shown["scenes.scene_choose_level"] : Math.max(t0, tfBench.readyAt) + 1000 / 60;
    return Math.round(at - t0);
  }, tapAt);
}

async function run() {
  const browser = await h.launch();
  browser.on("targetcreated", (t) => { if (t.type() === "service_worker") throttle(t).catch(() => {}); });
  try {
    const page = await h.openPage(browser);
    await throttle(page.target());
    await page.goto(server.url, { timeout: 600000 });
    await h.waitForStart(page, 600000);
    const out = { startMs: Math.round(await page.evaluate(() => tfPage.firstFrameAt)), startBytes: await bytesBeforeStart(page) };
    await new Promise((r) => setTimeout(r, 1000));
    out.coldChooserMs = await tapToChooser(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0, undefined, 900000);
    out.everythingMs = Math.round(await page.evaluate(() => performance.now()));
    await page.reload({ timeout: 600000 });
    await h.waitForStart(page, 600000);
    await new Promise((r) => setTimeout(r, 1000));
    out.warmChooserMs = await tapToChooser(page);
    return out;
  } finally {
    await browser.close();
  }
}

let server;
async function main() {
  server = await h.startServer(site);
  const all = [];
  try {
    for (let i = 0; i < runs; i++) {
      all.push(await run());
      console.error(JSON.stringify(all[all.length - 1]));
    }
  } finally {
    await server.stop();
  }
  const pick = (k) => median(all.map((r) => r[k]));
  console.log(JSON.stringify({
    conditions: { kbps, latencyMs: latency }, runs,
    startMs: pick("startMs"), startBytes: pick("startBytes"), coldChooserMs: pick("coldChooserMs"),
    warmChooserMs: pick("warmChooserMs"), everythingMs: pick("everythingMs"), all,
  }, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
