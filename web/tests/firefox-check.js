// The page in Firefox ESR, headless (puppeteer-core over WebDriver BiDi; Debian's firefox-esr,
// nothing downloaded): three visits, each checked for its language, the language files it
// fetched and its console. Not part of the test run (the browser tests need chromium's own
// protocol); run it by hand after tools/web/build-page.sh:
//   node web/tests/firefox-check.js          (FIREFOX=/path/to/firefox to use another)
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
// The browser's languages are French of Canada, then English.
const visits = [
  { q: `?lang=${spoken}&level=1&seed=2&autoplay=correct`, lang: spoken, errors: [] },
  { q: "?seed=3", lang: "fr", errors: [] },
  { q: "?lang=xx&seed=3", lang: "en", errors: [/\?lang=xx: no language 'xx'/] },
];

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
        await page.setViewport({ width: 768, height: 1024 });
        const logs = [];
        page.on("console", (m) => logs.push({ type: m.type(), text: m.text() }));
        page.on("pageerror", (e) => logs.push({ type: "error", text: "page error: " + e.message }));
        await page.goto(server.url + v.q);
        const done = v.q.includes("level=")
          ? () => tfPage.events.some((e) => e.name === "score_updated" && e.data.countCorrect === 2)
          : () => window.tfPage && tfPage.assetsReady;
        await page.waitForFunction(done, { timeout: 120000, polling: 200 });
        const st = await page.evaluate(() => ({
          lang: tfPage.lang,
          sounds: tfPage.events.filter((e) => e.name === "sound").map((e) => e.data),
          fetched: [...new Set(performance.getEntriesByType("resource").map((r) => new URL(r.name).pathname)
            .filter((p) => /^\/assets\/lang\/[^/]+\//.test(p)).map((p) => p.split("/")[3]))],
        }));
        const errors = logs.filter((l) => l.type === "error").map((l) => l.text);
        const voices = st.sounds.filter((s) => s.file.includes("voiceovers/"));
        const problems = [];
        if (st.lang !== v.lang) problems.push(`plays ${st.lang}`);
        if (!st.sounds.length || st.sounds.some((s) => s.lang !== v.lang)) problems.push("a sound line in another language");
        if (v.lang !== "en" && voices.some((s) => !s.file.startsWith(`lang/${v.lang}/`))) problems.push("an English voice");
        if (st.fetched.some((c) => c !== v.lang)) problems.push(`fetched the files of ${st.fetched}`);
        if (errors.length !== v.errors.length || !v.errors.every((re, i) => re.test(errors[i]))) problems.push("console: " + JSON.stringify(errors));
        console.log(`${v.q}: ${st.lang}, ${st.sounds.length} sounds (${voices.length} spoken), language files fetched: ${st.fetched.join(", ") || "none"}` +
          (errors.length ? `; console errors: ${errors.join(" | ")}` : "") + (problems.length ? `  FAILED: ${problems.join("; ")}` : ""));
        if (problems.length) failures.push(v.q);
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
