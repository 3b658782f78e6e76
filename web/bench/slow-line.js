// A first visit on a family's slow line: chromium's network throttled to 1.6 Mbps down,
// 750 kbps up, 150 ms latency, for the page and for its service worker alike. Per profile
// (a tablet at 1x, a phone at 3x) and run: the time from the navigation to the start screen
// drawn (tfPage.firstFrameAt: it takes taps from then on) and the bytes on the wire before it
// (every response of the page and the worker that finished by then, as sent, compressed or not).
// Prints one JSON object with the medians; `--check` exits 1 when a target is missed: the
// start screen within 10 s, at most 2.5 MB before it.
//   node web/bench/slow-line.js [--runs N] [--check]      (after tools/web/build-page.sh)
"use strict";
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const runs = Number(argv[argv.indexOf("--runs") + 1]) || 3;
const check = argv.includes("--check");
const LINE = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const PROFILES = [
  { name: "tablet", width: 768, height: 1024, scale: 1 },
  { name: "phone", width: 390, height: 844, scale: 3 },
];
const TARGET_MS = 10000, TARGET_BYTES = 2.5e6;
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Throttles a target's network and records when each response finished and its bytes on the wire.
async function watch(session, finished) {
  const sent = new Map();
  session.on("Network.requestWillBeSent", (e) => sent.set(e.requestId, e.request.url));
  session.on("Network.loadingFinished", (e) => finished.push({ at: e.timestamp, bytes: e.encodedDataLength, url: sent.get(e.requestId) }));
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: false });
  await session.send("Network.emulateNetworkConditions", LINE);
}

async function visit(url, profile) {
  const browser = await h.launch();
  try {
    const finished = [];
    const pending = [];
    // The worker starts during the visit: it is throttled as soon as it exists.
    browser.on("targetcreated", (t) => {
      if (t.type() === "service_worker") pending.push(t.createCDPSession().then((s) => watch(s, finished)).catch(() => {}));
    });
    const page = await h.openPage(browser, profile);
    const session = await page.createCDPSession();
    await watch(session, finished);
    let navAt = null;
    session.on("Network.requestWillBeSent", (e) => { if (navAt === null && e.type === "Document") navAt = e.timestamp; });
    await page.goto(url, { waitUntil: "domcontentloaded", timeout: 180000 });
    await h.waitForStart(page, 180000);
    const ms = await page.evaluate(() => tfPage.firstFrameAt);
    await Promise.all(pending);
    const until = navAt + ms / 1000;
    const before = finished.filter((f) => f.at <= until);
    const bytes = before.reduce((n, f) => n + f.bytes, 0);
    const biggest = [...before].sort((a, b) => b.bytes - a.bytes).slice(0, 5).map((f) => [new URL(f.url || "about:blank").pathname, f.bytes]);
    return { ms: Math.round(ms), bytes, files: before.length, biggest };
  } finally {
    await browser.close();
  }
}

async function main() {
  const server = await h.startServer();
  const out = {};
  try {
    for (const p of PROFILES) {
      const all = [];
      for (let i = 0; i < runs; i++) all.push(await visit(server.url, p));
      out[p.name] = { startMs: median(all.map((r) => r.ms)), bytesBeforeStart: median(all.map((r) => r.bytes)), runs: all };
    }
  } finally {
    await server.stop();
  }
  console.log(JSON.stringify({ line: LINE, runs, ...out }, null, 2));
  const missed = [];
  for (const p of PROFILES) {
    if (out[p.name].startMs > TARGET_MS) missed.push(`${p.name}: the start screen after ${out[p.name].startMs} ms`);
    if (out[p.name].bytesBeforeStart > TARGET_BYTES) missed.push(`${p.name}: ${out[p.name].bytesBeforeStart} bytes before the start screen`);
  }
  if (missed.length) console.error("targets missed: " + missed.join("; "));
  if (check && missed.length) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
