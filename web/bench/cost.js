// The page's own cost in headless chromium (software GL, as the tests run it): the CPU of the
// tab's renderer and GPU processes while the start screen sits idle, and their memory after a
// stretch of play (the bot playing level after level). Memory is read from /proc: resident and
// private (what the process alone holds) of each process; the wasm heap's size from the page.
// Prints one JSON object.
//   node web/bench/cost.js [--play-s 300] [--idle-s 20]      (after tools/web/build-page.sh)
"use strict";
const fs = require("node:fs");
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const opt = (name, dflt) => (argv.includes(name) ? Number(argv[argv.indexOf(name) + 1]) : dflt);
const playS = opt("--play-s", 300), idleS = opt("--idle-s", 20);

// The renderer and GPU processes, with their CPU seconds so far (chromium's own list).
async function processes(browser) {
  const session = await browser.target().createCDPSession();
  const { processInfo } = await session.send("SystemInfo.getProcessInfo");
  await session.detach();
  return processInfo.filter((p) => p.type === "renderer" || p.type === "GPU");
}

function memoryOf(pid) {
  const out = { rssMB: null, privateMB: null };
  try {
    const roll = fs.readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    const kb = (name) => Number((roll.match(new RegExp("^" + name + ":\\s+(\\d+)", "m")) || [0, 0])[1]);
    out.rssMB = +(kb("Rss") / 1024).toFixed(1);
    out.privateMB = +((kb("Private_Clean") + kb("Private_Dirty")) / 1024).toFixed(1);
  } catch (e) { /* the process is gone */ }
  return out;
}

async function memory(browser) {
  const out = {};
  for (const p of await processes(browser)) {
    const m = memoryOf(p.id);
    const key = p.type === "GPU" ? "gpu" : "renderer";
    // One renderer per page; the blank first tab's is the smaller one.
    if (!out[key] || (m.rssMB || 0) > (out[key].rssMB || 0)) out[key] = m;
  }
  return out;
}

async function cpuSeconds(browser) {
  const out = { renderer: 0, gpu: 0 };
  for (const p of await processes(browser)) out[p.type === "GPU" ? "gpu" : "renderer"] += p.cpuTime;
  return out;
}

async function main() {
  const server = await h.startServer();
  const browser = await h.launch();
  const result = { playS, idleS };
  try {
    // Idle start screen, after a first visit has everything in.
    const page = await h.openPage(browser);
    await page.goto(server.url + "?seed=3");
    await h.waitForStart(page, 60000);
    await h.waitFor(page, () => tfPage.assetsReady && tfPage.caching === 0, undefined, 120000);
    await new Promise((r) => setTimeout(r, 3000));
    const c0 = await cpuSeconds(browser), t0 = Date.now();
    // (a build from before the count: null)
    const drawn = () => page.evaluate(() => (Module._tf_web_frames_drawn ? Module._tf_web_frames_drawn() : NaN));
    const d0 = await drawn();
    await new Promise((r) => setTimeout(r, idleS * 1000));
    const c1 = await cpuSeconds(browser), secs = (Date.now() - t0) / 1000;
    result.idleStartScreen = {
      rendererCpuPct: +((c1.renderer - c0.renderer) / secs * 100).toFixed(1),
      gpuCpuPct: +((c1.gpu - c0.gpu) / secs * 100).toFixed(1),
      framesDrawnPerS: Number.isNaN(d0) ? null : +(((await drawn()) - d0) / secs).toFixed(1),
    };
    result.startScreenMemory = await memory(browser);
    // Play: level after level, the bot answering.
    await page.goto(server.url + "?level=1&seed=5&autoplay=correct&autoplay-end=next");
    await h.waitForEvent(page, "e.name === 'level_start'", 60000);
    await new Promise((r) => setTimeout(r, playS * 1000));
    result.afterPlay = await memory(browser);
    result.afterPlay.wasmHeapMB = await page.evaluate(() => +(HEAP8.length / (1024 * 1024)).toFixed(1));
    result.afterPlay.levelsCompleted = await page.evaluate(() => tfPage.events.filter((e) => e.name === "level_completed").length);
    result.afterPlay.errors = h.errors(page).length;
  } finally {
    await browser.close();
    await server.stop();
  }
  console.log(JSON.stringify(result, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
