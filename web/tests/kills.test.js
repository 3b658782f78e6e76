// The browser killed with SIGKILL 100 ms after the game saved: after an answer, after a screen's
// last answer and after a typed name. Each time the browser starts again on the same profile,
// the record in IndexedDB is the one the game had written, and play goes on from it. On the way
// the name field is checked on the tablet profile: the page's input stays over the game's box
// while the high-score panel slides up.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const h = require("./harness");

let server;
before(async () => { server = await h.startServer(); });
after(async () => { if (server) await server.stop(); });

const RECORD = "/data/databox_custom.json";
const PLAY = "?level=1&seed=4&autoplay=correct";

// Arms the page: at the first trace event matching `predicate` (a function body over e; null:
// at once), the next write of the record is noted, and 100 ms later the page notes the record
// again and calls tfKillNow with both.
async function armKill(page, predicate) {
  await page.evaluate((src, file) => {
    const match = src ? new Function("e", "return " + src) : () => true;
    let armed = !src, fired = false;
    const read = () => new TextDecoder().decode(FS.readFile(file));
    const own = tfPage.fileWritten;
    tfPage.fileWritten = (p) => {
      own(p);
      if (!armed || fired || p !== file) return;
      fired = true;
      const written = read();
      setTimeout(() => window.tfKillNow({ written, now: read() }), 100);
    };
    const seen = tfPage.onEvent;
    tfPage.onEvent = (e) => {
      if (seen) seen(e);
      if (!armed && match(e)) armed = true;
    };
  }, predicate, RECORD);
}

// The record IndexedDB keeps for the data folder, read from a page of the origin that does not
// start the game: files.json, shown as text, with the service worker bypassed (it answers
// every navigation with the game's page once it holds it; before that a navigation goes to the
// network, where a file the browser cannot show is a download, not a page).
async function keptRecord(browser) {
  const page = await browser.newPage();
  try {
    await page.setBypassServiceWorker(true);
    await page.goto(server.url + "files.json");
    return await page.evaluate((key) => new Promise((resolve, reject) => {
      const req = indexedDB.open("/data");
      req.onerror = () => reject(req.error);
      req.onsuccess = () => {
        const get = req.result.transaction("FILE_DATA").objectStore("FILE_DATA").get(key);
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => reject(get.error);
      };
    }), RECORD);
  } finally {
    await page.close();
  }
}

// Starts the browser on the profile at `address`; `reach(page)` brings the game to where the
// kill is armed, `act(page)` (if any) then leads to the save; the browser is killed and started
// again. Resolves with what the page noted
// and what IndexedDB kept.
async function killAfterSave(profile, address, { reach, predicate, act }) {
  const browser = await h.launch({ userDataDir: profile });
  const gone = new Promise((resolve) => browser.process().once("exit", resolve));
  let noted = null;
  try {
    const page = await h.openPage(browser);
    await page.exposeFunction("tfKillNow", (n) => {
      noted = n;
      browser.process().kill("SIGKILL");
    });
    await page.goto(server.url + address);
    await h.waitForStart(page, 60000);
    await reach(page);
    await armKill(page, predicate);
    if (act) await act(page);
    let timer;
    await Promise.race([gone, new Promise((r) => { timer = setTimeout(r, 120000); })]);
    clearTimeout(timer);  // (a timer left running holds the test run open)
  } catch (e) {
    if (!noted) {
      browser.process().kill("SIGKILL");
      throw e;
    }
    // else: calls under way when the browser died
  }
  if (!noted) {
    browser.process().kill("SIGKILL");
    throw new Error("no save to kill after");
  }
  await gone;
  const again = await h.launch({ userDataDir: profile });
  try {
    return { ...noted, kept: await keptRecord(again) };
  } finally {
    await again.close();
  }
}

// The box the game draws round its name field (an orange frame, 3 units wide) in a screenshot,
// looked for within 40 pixels of `near`: its bounds in CSS pixels, found by the browser's own
// decoder in the game's page (another tab would hide the game's, which the game takes as a
// suspend), or null when it is not there.
async function frameBox(page, png, near) {
  return page.evaluate(async (b64, near) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let x0 = Infinity, y0 = Infinity, x1 = -1, y1 = -1;
    for (let i = 0; i < d.length; i += 4) {
      if (Math.abs(d[i] - 204) > 8 || Math.abs(d[i + 1] - 133) > 8 || Math.abs(d[i + 2] - 51) > 8) continue;
      const x = (i / 4) % c.width, y = Math.floor(i / 4 / c.width);
      if (x < near.left - 40 || x > near.right + 40 || y < near.top - 40 || y > near.bottom + 40) continue;
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
    return x1 < 0 ? null : { left: x0, top: y0, right: x1 + 1, bottom: y1 + 1 };
  }, Buffer.from(png).toString("base64"), near);
}

test("killed 100 ms after a save, the browser keeps it: an answer, a screen's end, a typed name", { timeout: 420000 }, async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tallyfruit-kills-"));
  try {
    const played = (text) => JSON.parse(text).levels["1"];
    const cases = [
      { what: "an answer", predicate: "e.name === 'score_updated' && e.data.countCorrect === 1", reach: async () => {} },
      { what: "a screen's end", predicate: "e.name === 'screen_completed'", reach: async () => {} },
      {
        what: "a typed name", predicate: null, reach: async (page) => {
          // The tablet profile slides the panel up as typing begins: the input must follow.
          // The game is held still once the slide is over, before the bot types its own name.
          await page.waitForSelector("#field", { visible: true, timeout: 200000 });
          await page.type("#field", "Zo");
          await new Promise((r) => setTimeout(r, 350));
          await page.evaluate(() => Module.pauseMainLoop());
          const field = await page.evaluate(() => {
            const r = document.getElementById("field").getBoundingClientRect();
            return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
          });
          await page.evaluate(() => { document.getElementById("field").style.opacity = "0"; });
          const frame = await frameBox(page, await page.screenshot(), field);
          await page.evaluate(() => { document.getElementById("field").style.opacity = ""; });
          assert.ok(frame, "the game's name box is under the input");
          for (const side of ["left", "top", "right", "bottom"])
            assert.ok(Math.abs(field[side] - frame[side]) <= 5, `the input's ${side} ${field[side]} against the box's ${frame[side]}`);
          await page.type("#field", "e");
        },
        // The name is taken at once; the game writes its record at the end of the step that
        // took it, the first once it runs again.
        act: async (page) => {
          await page.keyboard.press("Enter");
          await page.evaluate(() => Module.resumeMainLoop());
        },
      },
    ];
    const kept = [];
    for (const c of cases) {
      const r = await killAfterSave(profile, PLAY, c);
      assert.ok(r.kept === r.written || r.kept === r.now, `${c.what}: IndexedDB kept the record the game wrote`);
      kept.push(r.kept);
    }
    assert.ok(played(kept[1]).countCorrect > played(kept[0]).countCorrect, "the second start went on from the kept answer");
    const names = JSON.parse(kept[2]).topScores.map((row) => row.name);
    assert.ok(names.includes("Zoe"), `the typed name is in the kept top five: ${names}`);
  } finally {
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
});
