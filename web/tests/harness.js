// Shared pieces of the browser tests: the page's server on a free port of 127.0.0.1, headless
// chromium through puppeteer-core (the installed browser; nothing is downloaded), a page with
// its console collected, and small waits on the game's trace.
"use strict";
const { spawn } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const ROOT = path.resolve(__dirname, "..", "..");
const SITE = process.env.TALLYFRUIT_SITE || path.join(ROOT, "build-web", "site");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

// Starts tools/web/serve.py on port 0 (serving dir, the built site by default) and resolves
// with { url, stop, requests }; with log, requests collects the path of every request.
function startServer(dir = SITE, { log = false } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn("/usr/bin/python3", [path.join(ROOT, "tools", "web", "serve.py"), dir, "--port", "0", ...(log ? ["--log"] : [])],
      { stdio: ["ignore", "pipe", "inherit"] });
    let out = "", started = false;
    const requests = [];
    const timer = setTimeout(() => { child.kill(); reject(new Error("the server did not start")); }, 15000);
    child.stdout.on("data", (d) => {
      out += d;
      if (started) {
        const lines = out.split("\n");
        out = lines.pop();
        requests.push(...lines);
        return;
      }
      const m = out.match(/^(http:\/\/127\.0\.0\.1:\d+\/)\n/);
      if (m) {
        clearTimeout(timer);
        started = true;
        out = out.slice(m[0].length);
        resolve({
          url: m[1],
          requests,
          stop: () => new Promise((r) => {
            if (child.exitCode !== null || child.signalCode !== null) return r();
            child.once("exit", () => r());
            child.kill();
          }),
        });
      }
    });
    child.once("exit", (code) => { clearTimeout(timer); reject(new Error("the server exited with " + code)); });
  });
}

// A browser with a profile of its own (so service workers and IndexedDB start empty), or with
// the profile folder given (kept when the browser closes: the kill tests start it again).
async function launch({ autoplaySound = true, userDataDir = null } = {}) {
  const profile = userDataDir || fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-chromium-"));
  const args = ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--disable-background-timer-throttling", "--disable-renderer-backgrounding"];
  args.push(autoplaySound ? "--autoplay-policy=no-user-gesture-required" : "--autoplay-policy=document-user-activation-required");
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); if (!userDataDir) fs.rmSync(profile, { recursive: true, force: true }); };
  return browser;
}

// Headless chromium lets any page sound; a phone's browser keeps an audio context suspended
// until a tap resumes it. Stands in for that policy in the page's next documents.
function soundOnlyAfterATap(page) {
  return page.evaluateOnNewDocument(() => {
    const Real = window.AudioContext || window.webkitAudioContext;
    class Policed extends Real {
      constructor(...a) { super(...a); this.tfAllowed = false; super.suspend(); }
      get state() { return this.tfAllowed ? super.state : "suspended"; }
      resume() {
        if (!navigator.userActivation.isActive) return Promise.resolve();
        this.tfAllowed = true;
        return super.resume();
      }
    }
    window.AudioContext = window.webkitAudioContext = Policed;
  });
}

// A page at a viewport, with every console line and page error kept in page.logs.
async function openPage(browser, { width = 768, height = 1024, scale = 1 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: true });
  page.logs = [];
  page.on("console", (m) => page.logs.push({ type: m.type(), text: m.text() }));
  page.on("pageerror", (e) => page.logs.push({ type: "error", text: "page error: " + e.message }));
  return page;
}

// Console errors, less the browser's own notes about software WebGL.
function errors(page) {
  return page.logs.filter((l) => l.type === "error" && !/GL Driver Message|WebGL/.test(l.text)).map((l) => l.text);
}

async function waitFor(page, fn, arg, timeout = 30000) {
  await page.waitForFunction(fn, { timeout, polling: 100 }, arg);
}

// Waits until the trace has an event matching pred (a function body over e), returns it.
async function waitForEvent(page, predicate, timeout = 30000) {
  const handle = await page.waitForFunction(
    (src) => { const f = new Function("e", "return " + src); return window.tfPage && window.tfPage.events.find(f); },
    { timeout, polling: 100 }, predicate);
  return handle.jsonValue();
}

async function waitForStart(page, timeout = 30000) {
  await waitFor(page, () => window.tfPage && window.tfPage.firstFrameAt !== null, undefined, timeout);
}

// Distinct colours of a PNG, counted by the browser's own decoder in a blank page.
async function colourCount(browser, png) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (b64) => {
      const img = new Image();
      img.src = "data:image/png;base64," + b64;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const d = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    }, Buffer.from(png).toString("base64"));
  } finally {
    await page.close();
  }
}

module.exports = { ROOT, SITE, startServer, launch, openPage, errors, waitFor, waitForEvent, waitForStart, colourCount, soundOnlyAfterATap };
