// How much saved progress a SIGKILL of the browser loses: the bot plays level 1 in headless
// chromium; at a chosen delay after an answer (or a screen's completion) the page notes what the
// game has written to /data/databox_custom.json and how old that write is, and the whole
// browser is killed with SIGKILL at once. The browser is started again on the same profile and
// the record kept in IndexedDB is compared with the noted one. Prints one JSON object: per
// delay, the kills, how many lost the last write, and the ages of the writes lost and kept.
//   node web/bench/kills.js [--kills N] [--delays 0,25,50,100,200]   (after tools/web/build-page.sh)
"use strict";
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("../tests/harness");

const argv = process.argv.slice(2);
const opt = (name, dflt) => (argv.includes(name) ? argv[argv.indexOf(name) + 1] : dflt);
const kills = Number(opt("--kills", 10));
const delays = opt("--delays", "0,25,50,100,200").split(",").map(Number);
const RECORD = "/data/databox_custom.json";

// The record as the page's IndexedDB keeps it (the data folder's store), read from a page of
// the same origin that does not start the game (files.json, the service worker bypassed: see
// keptRecord in tests/kills.test.js).
async function keptRecord(page, url) {
  await page.setBypassServiceWorker(true);
  await page.goto(url + "files.json");
  return page.evaluate((key) => new Promise((resolve) => {
    const req = indexedDB.open("/data");
    req.onerror = () => resolve(null);
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains("FILE_DATA")) return resolve(null);
      const get = db.transaction("FILE_DATA").objectStore("FILE_DATA").get(key);
      get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
      get.onerror = () => resolve(null);
    };
  }), RECORD);
}

// One kill: resolves with { age, lost } (age: ms from the game's write to the kill).
async function oneKill(url, profile, delay, event) {
  const browser = await h.launch({ userDataDir: profile });
  let noted = null;
  const killed = new Promise((resolve) => {
    browser.process().once("exit", resolve);
  });
  try {
    const page = await h.openPage(browser);
    await page.exposeFunction("tfKillNow", (n) => {
      noted = n;
      browser.process().kill("SIGKILL");
    });
    await page.evaluateOnNewDocument((delay, event, file) => {
      const arm = () => {
        if (!window.tfPage) return setTimeout(arm, 5);
        let done = false;
        window.tfPage.onEvent = (e) => {
          if (done || e.name !== event) return;
          done = true;
          setTimeout(() => {
            const st = FS.stat(file);
            window.tfKillNow({ text: new TextDecoder().decode(FS.readFile(file)), age: Date.now() - st.mtime.getTime() });
          }, delay);
        };
      };
      arm();
    }, delay, event, RECORD);
    await page.goto(url + "?level=1&autoplay=correct&seed=" + (1 + Math.floor(Math.random() * 1000)));
    await Promise.race([killed, new Promise((r) => setTimeout(r, 90000))]);
  } catch (e) {
    if (!noted) throw e;  // the kill ends the page's calls midway: expected
  }
  if (!noted) {
    await browser.close().catch(() => {});
    throw new Error("no " + event + " within 90 s");
  }
  await killed;
  const again = await h.launch({ userDataDir: profile });
  try {
    const kept = await keptRecord(await h.openPage(again), url);
    return { age: noted.age, lost: kept !== noted.text };
  } finally {
    await again.close();
  }
}

async function main() {
  const server = await h.startServer();
  const result = { kills, byDelay: {} };
  try {
    for (const delay of delays) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-kills-"));
      const row = { kills: 0, lost: 0, agesLost: [], agesKept: [] };
      try {
        for (let i = 0; i < kills; i++) {
          const event = i % 3 === 2 ? "screen_completed" : "score_updated";
          const r = await oneKill(server.url, profile, delay, event);
          row.kills++;
          if (r.lost) { row.lost++; row.agesLost.push(r.age); } else row.agesKept.push(r.age);
        }
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
      result.byDelay[delay] = row;
      console.error(`delay ${delay} ms: ${row.lost} of ${row.kills} lost the last write`);
    }
  } finally {
    await server.stop();
  }
  console.log(JSON.stringify(result, null, 2));
}

main().catch((e) => { console.error(e); process.exit(1); });
