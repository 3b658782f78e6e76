// Lighthouse (mobile: a mid phone, simulated 1.6 Mbps, 150 ms, 4x slower CPU) on a first visit
// of the page from the local server, run N times in the installed chromium (Lighthouse is
// pinned in web/bench/package-lock.json and installed there on first use, with no browser
// download). Prints the medians of the performance and accessibility scores and of the main
// timings, and the audits that failed; `--check` exits 1 below a performance of 90.
//   node web/bench/lighthouse.js [--runs N] [--check]      (after tools/web/build-page.sh)
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const runs = Number(argv[argv.indexOf("--runs") + 1]) || 3;
const check = argv.includes("--check");
const median = (v) => { const s = [...v].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const CHROME_FLAGS = "--headless=new --no-sandbox --enable-unsafe-swiftshader --use-angle=swiftshader";
// Opportunities that read every response's body back over the protocol (the scores do not
// weigh them): on a loaded machine, reading the uncompressed code back timed the run out.
const SKIP = ["uses-text-compression", "unminified-javascript", "unused-javascript", "legacy-javascript", "duplicated-javascript"];

function lighthouseBin() {
  const bin = path.join(__dirname, "node_modules", ".bin", "lighthouse");
  const lock = path.join(__dirname, "package-lock.json"), mark = path.join(__dirname, "node_modules", ".tallyfruit-lock");
  if (!fs.existsSync(bin) || !fs.existsSync(mark) || fs.readFileSync(mark, "utf8") !== fs.readFileSync(lock, "utf8")) {
    execFileSync("npm", ["ci", "--no-audit", "--no-fund", "--loglevel=error"], { cwd: __dirname, stdio: "inherit",
      env: { ...process.env, PUPPETEER_SKIP_DOWNLOAD: "1" } });
    fs.copyFileSync(lock, mark);
  }
  return bin;
}

function lcpElementOf(audit) {
  const items = audit && audit.details && audit.details.items;
  const first = items && items[0] && (items[0].items ? items[0].items[0] : items[0]);
  const node = first && (first.node || first);
  return node && node.snippet ? node.snippet.slice(0, 80) : null;
}

function run(bin, url) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-lh-")), "report.json");
  execFileSync(bin, [url, "--quiet", "--output=json", "--output-path=" + out, "--only-categories=performance,accessibility",
    "--chrome-flags=" + CHROME_FLAGS, "--max-wait-for-load=90000", "--skip-audits=" + SKIP.join(",")],
  { stdio: ["ignore", "ignore", "inherit"], env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || "/usr/bin/chromium" } });
  const r = JSON.parse(fs.readFileSync(out, "utf8"));
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  const a = r.audits;
  const failed = Object.values(a).filter((x) => x.score !== null && x.score < 0.9 && x.scoreDisplayMode !== "informative" &&
    x.scoreDisplayMode !== "manual" && x.scoreDisplayMode !== "notApplicable").map((x) => x.id);
  return {
    performance: Math.round(r.categories.performance.score * 100),
    accessibility: Math.round(r.categories.accessibility.score * 100),
    fcpMs: Math.round(a["first-contentful-paint"].numericValue),
    lcpMs: Math.round(a["largest-contentful-paint"].numericValue),
    tbtMs: Math.round(a["total-blocking-time"].numericValue),
    ttiMs: a.interactive ? Math.round(a.interactive.numericValue) : null,
    speedIndexMs: Math.round(a["speed-index"].numericValue),
    totalBytes: a["total-byte-weight"] ? Math.round(a["total-byte-weight"].numericValue) : null,
    failed,
    // What the largest paint was, and where the main thread's time went (the biggest scripts
    // and kinds of work), to see what blocks it.
    lcpElement: lcpElementOf(a["largest-contentful-paint-element"]),
    bootup: ((a["bootup-time"] && a["bootup-time"].details && a["bootup-time"].details.items) || []).slice(0, 4)
      .map((i) => [String(i.url).replace(/^https?:\/\/[^/]+/, "").split("?")[0], Math.round(i.total), Math.round(i.scripting || 0)]),
    mainThread: ((a["mainthread-work-breakdown"] && a["mainthread-work-breakdown"].details && a["mainthread-work-breakdown"].details.items) || [])
      .slice(0, 5).map((i) => [i.groupLabel || i.group, Math.round(i.duration)]),
  };
}

async function main() {
  const bin = lighthouseBin();
  const server = await h.startServer();
  const all = [];
  try {
    for (let i = 0; i < runs; i++) all.push(run(bin, server.url));
  } finally {
    await server.stop();
  }
  const keys = ["performance", "accessibility", "fcpMs", "lcpMs", "tbtMs", "ttiMs", "speedIndexMs", "totalBytes"];
  const result = { runs };
  for (const k of keys) result[k] = median(all.map((r) => r[k]));
  result.failedAudits = [...new Set(all.flatMap((r) => r.failed))].sort();
  result.all = all;
  console.log(JSON.stringify(result, null, 2));
  if (result.performance < 90) console.error(`performance ${result.performance}, under 90`);
  if (check && result.performance < 90) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
