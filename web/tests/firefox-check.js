// The page in Firefox ESR, headless (puppeteer-core over WebDriver BiDi; Debian's firefox-esr,
// nothing downloaded): visits at a tablet's size (768 x 1024) and a phone's (390 x 844 at 3
// pixels a point), each checked for its language, the language files it fetched and its
// console; a level played by the bot at both sizes, and at both a tap on Start that must reach
// the level chooser. Each visit leaves a screenshot of what it ended on. Not part of the test
// run (the browser tests need chromium's own protocol); run it by hand after
// tools/web/build-page.sh:
//   node web/tests/firefox-check.js          (FIREFOX=/path/to/firefox to use another; the
//                                            screenshots go to $TMPDIR/tallyfruit-firefox-*.png)
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");
const h = require("./harness");

const FIREFOX = process.env.FIREFOX || "/usr/bin/firefox-esr";
const listing = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));
const spoken = ["es", "fr", ...listing.languages].find((c) => c !== "en" &&
  listing.files.some((f) => f[4] === c && f[0].startsWith(`lang/${c}/voiceovers/`)));
// Where Start is, in CSS pixels, at each size (the phone shows the game letterboxed).
const TABLET = { name: "tablet", width: 768, height: 1024, scale: 1, start: [384, 392] };
const PHONE = { name: "phone", width: 390, height: 844, scale: 3, start: [195, 361] };
// The browser's languages are French of Canada, then English.
const visits = [
  { q: `?lang=${spoken}&level=1&seed=2&autoplay=correct`, lang: spoken, errors: [], size: TABLET },
  { q: "?seed=3", lang: "fr", errors: [], size: TABLET, tap: true },
  { q: "?lang=xx&seed=3", lang: "en", errors: [/\?lang=xx: no language 'xx'/], size: TABLET },
  { q: `?lang=${spoken}&level=2&seed=4&autoplay=correct`, lang: spoken, errors: [], size: PHONE },
  { q: "?seed=5", lang: "fr", errors: [], size: PHONE, tap: true },
];
const shot = (v, what) => path.join(os.tmpdir(), `tallyfruit-firefox-${v.size.name}-${what}.png`);

async function main() {
  if (!fs.existsSync(FIREFOX)) throw new Error(`no ${FIREFOX} (apt-get install firefox-esr)`);
  const server = await h.startServer();
  const failures = [];
  try {
    for (const v of visits) {
      // A profile each: every visit is a first one.
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-firefox-"));
      const browser = await puppeteer.launch({
        browser: "firefox", executablePath: FIREFOX, headless: true, userDataDir: profile,
        extraPrefsFirefox: { "media.autoplay.default": 0, "intl.accept_languages": "fr-CA, en" },
      });
      try {
        const page = await browser.newPage();
        await page.setViewport({ width: v.size.width, height: v.size.height, deviceScaleFactor: v.size.scale, hasTouch: true });
        const logs = [];
        page.on("console", (m) => logs.push({ type: m.type(), text: m.text() }));
        page.on("pageerror", (e) => logs.push({ type: "error", text: "page error: " + e.message }));
        await page.goto(server.url + v.q);
        const done = v.q.includes("level=")
          ? () => tfPage.events.some((e) => e.name === "score_updated" && e.data.countCorrect === 2)
          : () => window.tfPage && tfPage.assetsReady;
        await page.waitForFunction(done, { timeout: 120000, polling: 200 });
        const problems = [];
        if (v.tap) {
          await page.screenshot({ path: shot(v, "start") });
          await page.mouse.click(...v.size.start);
          const reached = await page.waitForFunction(() => tfPage.events.some((e) => e.name === "scene_change" &&
            e.data.sceneName === "scenes.scene_choose_level"), { timeout: 20000, polling: 100 }).then(() => true, () => false);
          if (!reached) problems.push("a tap on Start did not reach the level chooser");
          await new Promise((r) => setTimeout(r, 1500));
          await page.screenshot({ path: shot(v, "chooser") });
        } else {
          await page.screenshot({ path: shot(v, v.q.includes("level=") ? "level" : "start-" + v.lang) });
        }
        const st = await page.evaluate(() => ({
          device: tfPage.device, hiRes: tfPage.hiRes,
          lang: tfPage.lang,
          sounds: tfPage.events.filter((e) => e.name === "sound").map((e) => e.data),
          fetched: [...new Set(performance.getEntriesByType("resource").map((r) => new URL(r.name).pathname)
            .filter((p) => /^\/assets\/lang\/[^/]+\//.test(p)).map((p) => p.split("/")[3]))],
        }));
        const errors = logs.filter((l) => l.type === "error").map((l) => l.text);
        const voices = st.sounds.filter((s) => s.file.includes("voiceovers/"));
        if (st.device !== (v.size === PHONE ? "iPhoneTall" : "iPad")) problems.push(`the ${st.device} profile`);
        if (st.lang !== v.lang) problems.push(`plays ${st.lang}`);
        if (!st.sounds.length || st.sounds.some((s) => s.lang !== v.lang)) problems.push("a sound line in another language");
        if (v.lang !== "en" && voices.some((s) => !s.file.startsWith(`lang/${v.lang}/`))) problems.push("an English voice");
        if (st.fetched.some((c) => c !== v.lang)) problems.push(`fetched the files of ${st.fetched}`);
        if (errors.length !== v.errors.length || !v.errors.every((re, i) => re.test(errors[i]))) problems.push("console: " + JSON.stringify(errors));
        console.log(`${v.size.name} ${v.q}: ${st.device}${st.hiRes ? " @2x" : ""}, ${st.lang}, ${st.sounds.length} sounds (${voices.length} spoken), language files fetched: ${st.fetched.join(", ") || "none"}` +
          (errors.length ? `; console errors: ${errors.join(" | ")}` : "") + (problems.length ? `  FAILED: ${problems.join("; ")}` : ""));
        if (problems.length) failures.push(v.size.name + " " + v.q);
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    await server.stop();
  }
  if (failures.length) process.exit(1);
}

main().catch((e) => { console.error(e); process.exit(1); });
