// Damaged files in the page's data folder (kept in IndexedDB): the game still starts, says
// in the console what it mended or set aside, keeps every sound entry, and the mended files
// are what IndexedDB holds for the next visit, which has nothing more to say.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const h = require("./harness");

let server;
before(async () => { server = await h.startServer(); });
after(async () => { if (server) await server.stop(); });

// Files of /data as the page's file system holds them (null when missing).
async function dataFiles(page, names) {
  return page.evaluate((list) => {
    const out = {};
    for (const n of list) {
      const p = "/data/" + n;
      out[n] = FS.analyzePath(p).exists ? Array.from(FS.readFile(p)) : null;
    }
    return out;
  }, names);
}
const text = (bytes) => (bytes ? Buffer.from(bytes).toString("latin1") : null);
const parsed = (bytes) => JSON.parse(Buffer.from(bytes).toString("utf8"));

test("damaged files in IndexedDB: the game starts, logs its mends, keeps what is sound", { timeout: 240000 }, async () => {
  const browser = await h.launch();
  try {
    const page = await h.openPage(browser);
    await page.goto(server.url + "?seed=3");
    await h.waitForStart(page, 60000);
    await h.waitFor(page, () => !tfPage.saving);
    // Seeded through the page's own file system and copied into IndexedDB as a save is.
    const record = '{"currentLevelId":3,"isSound":false,"player":{"name":"A\\u00e9n","fruit":"plum"},' +
      '"topScores":[{"name":"Ann","value":1500},{"name":5,"value":900},{"name":"","value":0},' +
      '{"name":"","value":0},{"name":"","value":0}],' +
      '"levels":{"1":{"score":"x","scorePrevious":700,"countCorrect":0,"countWrong":0,"currentScreenId":1,"screens":{}}},' +
      '"stats":{"levels":{"1":{"right":7,"wrong":-3,"times":[900,1500]}}},"grownups":{"relaxed":"yes"}}';
    const seeded = {
      "databox_custom.json": record,
      "settings.json": '{"volumes":{"voice":7,"music":"loud"},"window":"here","player":9}',
      "databox_player2.json": '{"player":{"name":"Bo"},"x":' + "[".repeat(40) + "]".repeat(40) + "}",
      "databox_custom.json.undo": record.slice(0, 60),
    };
    await page.evaluate((files) => new Promise((resolve, reject) => {
      for (const [n, t] of Object.entries(files)) FS.writeFile("/data/" + n, t);
      FS.syncfs(false, (err) => (err ? reject(err) : resolve()));
    }), seeded);

    // The next visit reads them from IndexedDB.
    const next = page;
    next.logs = [];
    await next.goto(server.url + "?seed=3");
    await h.waitForStart(next, 60000);
    await h.waitFor(next, () => !tfPage.saving && tfPage.saves > 0);
    const said = next.logs.map((l) => l.text).join("\n");
    for (const entry of ["topScores/1", "levels/1/score", "stats/levels/1/wrong", "grownups/relaxed"])
      assert.match(said, new RegExp("databox::init the save file entry " + entry.replace(/\//g, "\\/")), said);
    for (const entry of ["volumes/voice", "volumes/music", "window", "player"])
      assert.match(said, new RegExp("settings::load /data/settings.json entry " + entry.replace(/\//g, "\\/") + " "), said);
    assert.deepEqual(next.logs.filter((l) => /page error|Aborted|RuntimeError/.test(l.text)), []);

    const files = await dataFiles(next, ["databox_custom.json", "databox_custom.json.bad", "settings.json",
      "settings.json.bad", "databox_player2.json", "databox_custom.json.undo"]);
    const r = parsed(files["databox_custom.json"]);
    assert.equal(r.currentLevelId, 3);
    assert.equal(r.isSound, false);
    assert.deepEqual(r.player, { name: "A\u00e9n", fruit: "plum" });
    assert.deepEqual(r.topScores[0], { name: "Ann", value: 1500 });
    assert.deepEqual(r.topScores[1], { name: "", value: 0 });
    assert.equal(r.levels["1"].scorePrevious, 700);
    assert.equal(r.levels["1"].score, undefined);
    assert.equal(r.stats.levels["1"].right, 7);
    assert.deepEqual(r.stats.levels["1"].times, [900, 1500]);
    assert.equal(r.grownups.relaxed, undefined);
    assert.equal(text(files["databox_custom.json.bad"]), Buffer.from(record, "utf8").toString("latin1"));
    const s = parsed(files["settings.json"]);
    assert.equal(s.volumes.voice, 1);
    assert.equal(s.volumes.music, undefined);
    assert.equal(s.window === undefined || typeof s.window === "object", true);
    assert.notEqual(s.player, 9);
    assert.equal(text(files["settings.json.bad"]), seeded["settings.json"]);
    // Another player and the undo copy are read only when used: left as they are.
    assert.equal(text(files["databox_player2.json"]), seeded["databox_player2.json"]);
    assert.equal(text(files["databox_custom.json.undo"]), seeded["databox_custom.json.undo"]);

    // What was mended is what IndexedDB keeps: a third visit has nothing to mend.
    const third = page;
    third.logs = [];
    await third.goto(server.url + "?seed=3");
    await h.waitForStart(third, 60000);
    const again = third.logs.map((l) => l.text).filter((t) => /databox::init the save|settings::load/.test(t));
    assert.deepEqual(again, []);
    const kept = parsed((await dataFiles(third, ["databox_custom.json"]))["databox_custom.json"]);
    assert.deepEqual(kept.topScores[0], { name: "Ann", value: 1500 });
    assert.equal(kept.levels["1"].scorePrevious, 700);
  } finally {
    await browser.close();
  }
});
