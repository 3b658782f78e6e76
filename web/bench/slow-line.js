// A first visit on a family's slow line: 1.6 Mbps down and 150 ms from request to first byte,
// one line for everything the browser fetches (the page's requests and its service worker's
// alike, as a home's one connection has it). The line is a small proxy in front of
// tools/web/serve.py: every request waits the latency, then every response's bytes, as the
// server sends them (compressed or not), queue for the one line's bandwidth.
// Per profile (a tablet at 1x, a phone at 3x) and run: the time from the navigation to the
// start screen drawn (tfPage.firstFrameAt: it takes taps from then on) and the bytes that
// crossed the line before it. Prints one JSON object with the medians; `--check` exits 1 when
// a target is missed: the start screen within 10 s, at most 2.5 MB before it. `--requests`
// adds each run's list of what crossed the line before the start screen: every address with
// its bytes and the times (ms from the navigation) of its first and last bytes, in order.
// `--query` adds address options to the visit (e.g. "lang=ar").
//   node web/bench/slow-line.js [--runs N] [--check] [--requests] [--query Q]   (after tools/web/build-page.sh)
"use strict";
const http = require("node:http");
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const runs = Number(argv[argv.indexOf("--runs") + 1]) || 3;
const check = argv.includes("--check");
const requests = argv.includes("--requests");
const query = argv.includes("--query") ? argv[argv.indexOf("--query") + 1] : "";
const LINE = { bitsPerSecond: 1.6e6, latencyMs: 150 };
const PROFILES = [
  { name: "tablet", width: 768, height: 1024, scale: 1 },
  { name: "phone", width: 390, height: 844, scale: 3 },
];
const TARGET_MS = 10000, TARGET_BYTES = 2.5e6;
const CHUNK = 8192;
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The line: one queue of bytes at LINE's rate, shared by every response.
function startLine(target) {
  const rate = LINE.bitsPerSecond / 8 / 1000;  // bytes per ms
  let free = 0;  // when the line has sent everything queued so far (performance.now ms)
  const line = { sent: [], docAt: null };
  const server = http.createServer(async (req, res) => {
    if (line.docAt === null && (req.url === "/" || req.url.startsWith("/?"))) line.docAt = performance.now();
    await sleep(LINE.latencyMs);
    const up = http.request(new URL(req.url, target), { method: req.method, headers: req.headers }, (r) => {
      res.writeHead(r.statusCode, r.headers);
      r.on("data", (data) => {
        r.pause();
        const parts = [];
        for (let i = 0; i < data.length; i += CHUNK) parts.push(data.subarray(i, i + CHUNK));
        (async () => {
          for (const part of parts) {
            const at = Math.max(performance.now(), free) + part.length / rate;
            free = at;
            await sleep(at - performance.now());
            line.sent.push([at, part.length, req.url]);
            res.write(part);
          }
          r.resume();
        })();
      });
      r.on("end", () => {
        // The end waits for the last queued part.
        const wait = () => (r.isPaused() ? setTimeout(wait, 5) : res.end());
        wait();
      });
    });
    up.on("error", () => res.destroy());
    req.pipe(up);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    line.url = `http://127.0.0.1:${server.address().port}/`;
    line.stop = () => new Promise((r) => { server.closeAllConnections(); server.close(() => r()); });
    resolve(line);
  }));
}

async function visit(origin, profile) {
  const line = await startLine(origin);
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser, profile);
    await page.goto(line.url + (query ? "?" + query : ""), { waitUntil: "domcontentloaded", timeout: 180000 });
    await h.waitForStart(page, 180000);
    const ms = await page.evaluate(() => tfPage.firstFrameAt);
    const until = line.docAt + ms;
    const before = line.sent.filter(([at]) => at <= until);
    const bytes = before.reduce((n, [, b]) => n + b, 0);
    const byFile = new Map();
    for (const [, b, url] of before) byFile.set(url.split("?")[0], (byFile.get(url.split("?")[0]) || 0) + b);
    const biggest = [...byFile].sort((a, b) => b[1] - a[1]).slice(0, 6);
    const out = { ms: Math.round(ms), bytes, files: byFile.size, biggest };
    // The page's own marks (ms from the navigation): the start screen's files in, the code
    // downloaded, compiled and instantiated.
    out.marks = await page.evaluate(() => Object.fromEntries(performance.getEntriesByType("mark")
      .filter((m) => m.name.startsWith("tf-")).map((m) => [m.name, Math.round(m.startTime)])));
    if (requests) {
      const each = new Map();  // address -> [bytes, first byte, last byte]
      for (const [at, b, url] of before) {
        const e = each.get(url) || [0, at, at];
        each.set(url, [e[0] + b, Math.min(e[1], at), Math.max(e[2], at)]);
      }
      out.requests = [...each].sort((a, b) => a[1][1] - b[1][1])
        .map(([url, [b, first, last]]) => [url, b, Math.round(first - line.docAt), Math.round(last - line.docAt)]);
    }
    return out;
  } finally {
    await browser.close();
    await line.stop();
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
