// Budgets of the web page, measured in headless chromium from the local server:
// time to the start screen (first visit, cached visit), bytes fetched before it (1x and 2x),
// the code's size, the page's own update plus render time per frame on the start screen and a
// question screen, and per language (?lang=) the bytes of a first visit before the start
// screen and in all (once everything of that language is in), at 1x and 2x. Prints one JSON
// object; `--check` exits 1 when a budget is missed.
//   node web/bench/budgets.js [--runs N] [--check]      (after tools/web/build-page.sh)
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const runs = Number(argv[argv.indexOf("--runs") + 1]) || 3;
const check = argv.includes("--check");
// Everything one visit in one language fetches: the code, the English files, that language's.
const TOTAL_1X = 20e6, TOTAL_2X = 30e6;
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Bytes of every response the page had received when the start screen was first drawn, or
// (all) so far. A response the service worker handed over (it takes the page over during a
// first visit) shows no transfer size, only its body's.
async function bytesReceived(page, all) {
  return page.evaluate((whole) => {
    const until = whole ? Infinity : tfPage.firstFrameAt;
    const entries = [...performance.getEntriesByType("navigation"), ...performance.getEntriesByType("resource")];
    return entries.filter((e) => e.responseEnd <= until).reduce((n, e) => n + Math.max(e.transferSize || 0, e.encodedBodySize || 0), 0);
  }, all);
}
const bytesBeforeStart = (page) => bytesReceived(page, false);

// A first visit in one language: bytes before the start screen, and in all.
async function languageVisit(browser, url, lang, scale) {
  const context = await browser.createBrowserContext();
  try {
    const page = await h.openPage(context, { scale });
    await page.goto(url + "?lang=" + lang);
    await h.waitForStart(page);
    const start = await bytesBeforeStart(page);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0, undefined, 60000);
    const played = await page.evaluate(() => tfPage.lang);
    if (played !== lang) throw new Error(`?lang=${lang} fetched the files of ${played}`);
    return { start, total: await bytesReceived(page, true) };
  } finally {
    await context.close();
  }
}

// Start and total bytes of a first visit in each language the site has, at 1x and 2x.
async function languageBytes(url) {
  const { languages } = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));
  const out = {};
  const browser = await h.launch();
  try {
    for (const lang of languages) {
      const [x1, x2] = [await languageVisit(browser, url, lang, 1), await languageVisit(browser, url, lang, 2)];
      out[lang] = { start1x: x1.start, total1x: x1.total, start2x: x2.start, total2x: x2.total };
    }
  } finally {
    await browser.close();
  }
  return out;
}

async function frameWork(page, ms) {
  await page.evaluate(() => Module.ccall("tf_web_frame_work_median", "number", ["number"], [1]));
  await new Promise((r) => setTimeout(r, ms));
  return page.evaluate(() => Module.ccall("tf_web_frame_work_median", "number", ["number"], [0]));
}

async function main() {
  const server = await h.startServer();
  const out = { firstVisitMs: [], cachedVisitMs: [], bytes1x: [], bytes2x: [], startFrameMs: [], questionFrameMs: [] };
  let perLanguage;
  try {
    for (let i = 0; i < runs; i++) {
      const browser = await h.launch();
      try {
        const page = await h.openPage(browser);
        await page.goto(server.url);
        await h.waitForStart(page);
        out.firstVisitMs.push(await page.evaluate(() => tfPage.firstFrameAt));
        out.bytes1x.push(await bytesBeforeStart(page));
        await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0 && navigator.serviceWorker.controller !== null, undefined, 60000);
        out.startFrameMs.push(await frameWork(page, 3000));
        await page.reload();
        await h.waitForStart(page);
        out.cachedVisitMs.push(await page.evaluate(() => tfPage.firstFrameAt));
        await page.goto(server.url + "?level=1&seed=2&autoplay=correct");
        await h.waitForEvent(page, "e.name === 'question_setvalues'", 30000);
        out.questionFrameMs.push(await frameWork(page, 3000));
        await page.close();
        const hi = await h.openPage(await browser.createBrowserContext(), { scale: 2 });
        await hi.goto(server.url);
        await h.waitForStart(hi);
        out.bytes2x.push(await bytesBeforeStart(hi));
      } finally {
        await browser.close();
      }
    }
    // The same files every time: one visit per language and resolution.
    perLanguage = await languageBytes(server.url);
  } finally {
    await server.stop();
  }
  const code = ["tallyfruit.js", "tallyfruit.wasm"].reduce((n, f) => n + fs.statSync(path.join(h.SITE, f)).size, 0);
  const result = {
    runs,
    firstVisitMs: median(out.firstVisitMs), cachedVisitMs: median(out.cachedVisitMs),
    bytesBeforeStart1x: median(out.bytes1x), bytesBeforeStart2x: median(out.bytes2x), codeBytes: code,
    frameWorkMedianMs: { start: median(out.startFrameMs), question: median(out.questionFrameMs) },
    languages: perLanguage,
    all: out,
  };
  console.log(JSON.stringify(result, null, 2));
  const missed = [];
  if (result.firstVisitMs > 3000) missed.push("first visit over 3 s");
  if (result.cachedVisitMs > 1500) missed.push("cached visit over 1.5 s");
  if (result.bytesBeforeStart1x > 10e6) missed.push("over 10 MB before the start screen at 1x");
  if (result.bytesBeforeStart2x > 22e6) missed.push("over 22 MB before the start screen at 2x");
  if (code > 4 * 1024 * 1024) missed.push("code over 4 MB");
  if (result.frameWorkMedianMs.start >= 8 || result.frameWorkMedianMs.question >= 8) missed.push("frame work median 8 ms or more");
  for (const [lang, b] of Object.entries(perLanguage)) {
    if (b.start1x > 10e6) missed.push(`${lang}: over 10 MB before the start screen at 1x`);
    if (b.start2x > 22e6) missed.push(`${lang}: over 22 MB before the start screen at 2x`);
    if (b.total1x > TOTAL_1X) missed.push(`${lang}: a visit over ${TOTAL_1X / 1e6} MB in all at 1x`);
    if (b.total2x > TOTAL_2X) missed.push(`${lang}: a visit over ${TOTAL_2X / 1e6} MB in all at 2x`);
  }
  if (missed.length) console.error("budgets missed: " + missed.join("; "));
  if (check && missed.length) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
