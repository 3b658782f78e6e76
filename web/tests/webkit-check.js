// The page in WebKitGTK (Safari's engine), under Xvfb, driven over plain W3C WebDriver HTTP
// calls to Debian's WebKitWebDriver (webkit2gtk-driver, xvfb; nothing downloaded): visits in a
// tablet's window (768 x 1024) and a phone's (390 x 844), each checked for its language, the
// document's language, the language files it fetched and its console; a level played by the
// bot at both sizes, and at both a tap on Start that must reach the level chooser; the plain
// visit, whose sound waits for a tap as Safari's does, is tapped (the audio must start) and then
// starts again with the server refusing every request (the service worker and the page's cache). WebKit's driver hands out no console, so the page is
// served through a small proxy that puts a hook in front of the page's scripts. The browser's
// language comes from the process locale: French of Canada, compiled for the run with localedef.
// Not part of the test run; run it by hand after tools/web/build-page.sh:
//   node web/tests/webkit-check.js       (TALLYFRUIT_SITE=build-web-X/site; the screenshots go
//                                         to $TMPDIR/tallyfruit-webkit-*.png)
"use strict";
const { spawn, spawnSync } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness");

const MINIBROWSER = process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const shot = (name) => path.join(os.tmpdir(), `tallyfruit-webkit-${name}.png`);
const listing = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));
const spoken = ["es", "fr", ...listing.languages].find((c) => c !== "en" &&
  listing.files.some((f) => f[4] === c && f[0].startsWith(`lang/${c}/voiceovers/`)));
const TABLET = { name: "tablet", width: 768, height: 1024 }, PHONE = { name: "phone", width: 390, height: 844 };
const visits = [
  { q: `?lang=${spoken}&level=1&autoplay=correct&seed=3`, lang: spoken, errors: [], shot: shot(spoken), audio: "allow", size: TABLET },
  { q: "", lang: "fr", errors: [], audio: "deny", offline: true, size: TABLET },
  { q: "?lang=xx", lang: "en", errors: [/\?lang=xx: no language 'xx'/], audio: "allow", size: TABLET, tap: true },
  { q: `?lang=${spoken}&level=2&autoplay=correct&seed=4`, lang: spoken, errors: [], shot: shot("phone-level"), audio: "allow", size: PHONE },
  { q: "?seed=5", lang: "fr", errors: [], audio: "allow", size: PHONE, tap: true },
];
// Where Start is drawn, in the page's pixels: the middle of the button, as a share of the
// canvas (which the phone letterboxes), by the profile the page chose.
const startButton = () => {
  const r = canvas.getBoundingClientRect();
  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height * (tfPage.device === "iPhoneTall" ? 0.412 : 0.383))];
};
const tap = (driver, sid, [x, y]) => wd(driver, "POST", `/session/${sid}/actions`, { actions: [{ type: "pointer", id: "finger",
  parameters: { pointerType: "touch" }, actions: [{ type: "pointerMove", x, y, duration: 0 },
    { type: "pointerDown", button: 0 }, { type: "pause", duration: 80 }, { type: "pointerUp", button: 0 }] }] });

// Kept before any script of the page runs: console errors and warnings, uncaught errors.
const HOOK = `<script>(function () {
  var kept = window.__tfConsole = [];
  function keep(type, args) {
    kept.push({ type: type, text: Array.prototype.map.call(args, function (a) {
      return a instanceof Error ? a.message : String(a); }).join(" ") });
  }
  ["error", "warn"].forEach(function (type) {
    var own = console[type].bind(console);
    console[type] = function () { keep(type, arguments); own.apply(null, arguments); };
  });
  addEventListener("error", function (e) { keep("error", ["page error: " + e.message]); });
  addEventListener("unhandledrejection", function (e) { keep("error", ["unhandled rejection: " + e.reason]); });
})();</script>`;

// In front of serve.py: the page's HTML gets the hook; `offline` refuses every connection.
function startProxy(target) {
  const sockets = new Set();
  const proxy = { offline: false };
  const server = http.createServer((req, res) => {
    if (proxy.offline) return req.socket.destroy();
    const up = http.request(new URL(req.url, target), { method: req.method, headers: req.headers }, (r) => {
      if (r.statusCode !== 200 || !String(r.headers["content-type"]).startsWith("text/html")) {
        res.writeHead(r.statusCode, r.headers);
        return r.pipe(res);
      }
      const chunks = [];
      r.on("data", (c) => chunks.push(c));
      r.on("end", () => {
        const body = Buffer.from(Buffer.concat(chunks).toString("utf8").replace("<head>", "<head>" + HOOK));
        res.writeHead(200, { ...r.headers, "content-length": body.length });
        res.end(body);
      });
    });
    up.on("error", () => res.destroy());
    req.pipe(up);
  });
  server.on("connection", (s) => { sockets.add(s); s.on("close", () => sockets.delete(s)); });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    proxy.url = `http://127.0.0.1:${server.address().port}/`;
    proxy.stop = () => new Promise((r) => { for (const s of sockets) s.destroy(); server.close(() => r()); });
    resolve(proxy);
  }));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer().once("error", reject);
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// WebKitWebDriver under its own Xvfb, in a process group of its own (stopped as one).
async function startDriver(env) {
  const port = await freePort();
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x1280x24", "WebKitWebDriver", `--port=${port}`],
    { env, detached: true, stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (d) => { log = (log + d).slice(-4000); });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; i++) {
    if (child.exitCode !== null) throw new Error("WebKitWebDriver exited: " + log);
    try {
      const r = await fetch(url + "/status");
      if ((await r.json()).value.ready) break;
    } catch (e) { /* not listening yet */ }
    await sleep(100);
  }
  return {
    url,
    stop: () => { try { process.kill(-child.pid, "SIGTERM"); } catch (e) { /* gone already */ } },
  };
}

async function wd(driver, method, route, body) {
  const r = await fetch(driver.url + route, {
    method, headers: { "content-type": "application/json" }, body: body === undefined ? undefined : JSON.stringify(body),
  });
  const j = await r.json();
  if (!r.ok) throw new Error(`${method} ${route}: ${j.value.error}: ${j.value.message}`);
  return j.value;
}
// Runs fn (a function of no arguments, possibly async) in the page; resolves with its result.
function run(driver, sid, fn) {
  return wd(driver, "POST", `/session/${sid}/execute/async`, {
    script: `const done = arguments[0]; Promise.resolve().then(${fn}).then((v) => done({ v }), (e) => done({ e: String(e) }));`,
    args: [],
  }).then((r) => { if ("e" in r) throw new Error(r.e); return r.v; });
}
async function until(driver, sid, fn, timeout) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await run(driver, sid, fn).catch(() => false)) return;
    if (Date.now() > end) throw new Error("timed out waiting for " + fn);
    await sleep(250);
  }
}

// What a visit shows, read once its wait is over.
const readState = () => (async () => {
  const reg = navigator.serviceWorker && await navigator.serviceWorker.getRegistration();
  const ctx = window.Module && Module.SDL2 && Module.SDL2.audioContext;
  return {
    device: tfPage.device,
    lang: tfPage.lang,
    docLang: document.documentElement.lang,
    sounds: tfPage.events.filter((e) => e.name === "sound").map((e) => e.data),
    fetched: [...new Set(performance.getEntriesByType("resource").map((r) => new URL(r.name).pathname)
      .filter((p) => /^\/assets\/lang\/[^/]+\//.test(p)).map((p) => p.split("/")[3]))],
    console: window.__tfConsole || null,
    worker: reg && reg.active ? reg.active.state : "none",
    cached: "caches" in window ? (await (await caches.open("tallyfruit-" + tfPage.build)).keys()).length : -1,
    audio: ctx ? ctx.state : "none",
    bytes: tfPage.bytesFetched,
  };
})();

function verdict(v, st, what) {
  const errors = (st.console || []).filter((l) => l.type === "error").map((l) => l.text);
  const warnings = (st.console || []).filter((l) => l.type === "warn").map((l) => l.text);
  const voices = st.sounds.filter((s) => s.file.includes("voiceovers/"));
  const problems = [];
  if (st.console === null) problems.push("the console hook did not run");
  if (st.lang !== v.lang) problems.push(`plays ${st.lang}`);
  if (st.device !== (v.size === PHONE ? "iPhoneTall" : "iPad")) problems.push(`the ${st.device} profile`);
  if (st.docLang !== v.lang) problems.push(`the document says lang="${st.docLang}"`);
  if (!st.sounds.length || st.sounds.some((s) => s.lang !== v.lang)) problems.push("a sound line in another language");
  if (v.lang !== "en" && voices.some((s) => !s.file.startsWith(`lang/${v.lang}/`))) problems.push("an English voice");
  if (v.audio === "deny" && st.audio === "running") problems.push("the sound ran before any tap");
  if (!v.offlineRead && st.bytes === 0) problems.push("nothing fetched: an earlier visit's copy");
  if (st.fetched.some((c) => c !== v.lang)) problems.push(`fetched the files of ${st.fetched}`);
  if (errors.length !== v.errors.length || !v.errors.every((re, i) => re.test(errors[i]))) problems.push("console: " + JSON.stringify(errors));
  console.log(`${what}: ${st.device}, ${st.lang} (document ${st.docLang}), ${st.sounds.length} sounds (${voices.length} spoken), ` +
    `language files fetched: ${st.fetched.join(", ") || "none"}, ${(st.bytes / 1e6).toFixed(1)} MB from the network; worker ${st.worker}, ${st.cached} files cached, audio ${st.audio}` +
    (errors.length ? `; console errors: ${errors.join(" | ")}` : "") + (warnings.length ? `; warnings: ${warnings.join(" | ")}` : "") +
    (problems.length ? `  FAILED: ${problems.join("; ")}` : ""));
  return problems.length === 0;
}

async function main() {
  for (const f of [MINIBROWSER, "/usr/bin/WebKitWebDriver", "/usr/bin/xvfb-run"])
    if (!fs.existsSync(f)) throw new Error(`no ${f} (apt-get install webkit2gtk-driver xvfb)`);
  // WebKitGTK takes navigator.language from the locale, so the locale must exist.
  const locales = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-locale-"));
  const made = spawnSync("localedef", ["-i", "fr_CA", "-f", "UTF-8", path.join(locales, "fr_CA.UTF-8")], { encoding: "utf8" });
  if (!fs.existsSync(path.join(locales, "fr_CA.UTF-8", "LC_CTYPE")))
    throw new Error("cannot compile the fr_CA.UTF-8 locale: " + (made.stderr || made.error));
  const server = await h.startServer();
  const proxy = await startProxy(server.url);
  const driver = await startDriver({ ...process.env, LOCPATH: locales, LC_ALL: "fr_CA.UTF-8" });
  const failures = [];
  try {
    for (const v of visits) {
      // A session each: a new browser with data of its own, so every visit is a first one.
      const { sessionId: sid } = await wd(driver, "POST", "/session", { capabilities: { alwaysMatch: {
        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation", `--autoplay-policy=${v.audio}`] } } } });
      const what = `${v.size.name} ${v.q || "(no options)"}`;
      try {
        await wd(driver, "POST", `/session/${sid}/window/rect`, { width: v.size.width, height: v.size.height });
        await wd(driver, "POST", `/session/${sid}/url`, { url: proxy.url + v.q });
        await until(driver, sid, v.q.includes("level=")
          ? () => tfPage.events.some((e) => e.name === "score_updated" && e.data.countCorrect === 2)
          : () => window.tfPage && tfPage.assetsReady, 120000);
        if (!verdict(v, await run(driver, sid, readState), what)) failures.push(what);
        if (v.shot) {
          fs.writeFileSync(v.shot, Buffer.from(await wd(driver, "GET", `/session/${sid}/screenshot`), "base64"));
          console.log(`  screenshot: ${v.shot}`);
        }
        if (v.tap) {
          fs.writeFileSync(shot(v.size.name + "-start"), Buffer.from(await wd(driver, "GET", `/session/${sid}/screenshot`), "base64"));
          await tap(driver, sid, await run(driver, sid, startButton));
          await until(driver, sid, () => tfPage.events.some((e) => e.name === "scene_change" && e.data.sceneName === "scenes.scene_choose_level"), 20000)
            .then(() => console.log("  a tap on Start reached the level chooser"),
              () => { console.log("  FAILED: a tap on Start did not reach the level chooser"); failures.push(what + " Start"); });
          await sleep(1500);
          fs.writeFileSync(shot(v.size.name + "-chooser"), Buffer.from(await wd(driver, "GET", `/session/${sid}/screenshot`), "base64"));
          console.log(`  screenshots: ${shot(v.size.name + "-start")}, ${shot(v.size.name + "-chooser")}`);
        }
        if (v.audio === "deny") {
          // A tap where the start screen has nothing: the sound starts (SDL resumes its context).
          await tap(driver, sid, [100, 900]);
          await until(driver, sid, () => Module.SDL2.audioContext.state === "running", 5000)
            .then(() => console.log("  a tap started the sound"), () => { console.log("  FAILED: a tap left the sound off"); failures.push(what + " tap"); });
        }
        if (v.offline) {
          await until(driver, sid, () => tfPage.caching === 0 && !tfPage.saving && navigator.serviceWorker.controller !== null, 60000);
          proxy.offline = true;
          await wd(driver, "POST", `/session/${sid}/refresh`, {});
          await until(driver, sid, () => window.tfPage && tfPage.firstFrameAt !== null, 60000);
          await sleep(1000);
          // Offline, the update check has nothing to reach: a warning, not a fault.
          if (!verdict({ ...v, errors: [], offlineRead: true }, await run(driver, sid, readState), what + " again, offline")) failures.push(what + " offline");
          fs.writeFileSync(shot("offline"), Buffer.from(await wd(driver, "GET", `/session/${sid}/screenshot`), "base64"));
          console.log(`  screenshot: ${shot("offline")}`);
          proxy.offline = false;
        }
      } catch (e) {
        console.log(`${what}: FAILED: ${e.message}`);
        failures.push(what);
      } finally {
        await wd(driver, "DELETE", `/session/${sid}`).catch(() => {});
      }
    }
  } finally {
    driver.stop();
    await proxy.stop();
    await server.stop();
    fs.rmSync(locales, { recursive: true, force: true });
  }
  if (failures.length) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
