// The local server and the staged site's compressed twins: each coding the browser accepts is
// sent with its Content-Encoding and decodes to the very bytes of the file; pictures and sounds
// are never sent compressed; what cannot be decoded is sent plainly.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const zlib = require("node:zlib");
const h = require("./harness");

let server;
before(async () => { server = await h.startServer(); });
after(async () => { if (server) await server.stop(); });

function get(url, headers, method = "GET") {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on("error", reject);
    req.end();
  });
}

const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
const listing = JSON.parse(fs.readFileSync(path.join(h.SITE, "files.json"), "utf8"));
const asset = (re) => "assets/" + listing.files.find((f) => re.test(f[0]))[0];

test("files are sent in the coding the browser takes, and decode to the file's bytes", async () => {
  const cases = [
    // [file, Accept-Encoding, the coding expected]
    ["tallyfruit.wasm", "gzip, deflate, br", "br"],
    ["tallyfruit.wasm", "gzip, deflate", "gzip"],
    ["tallyfruit.wasm", "br;q=0, gzip", "gzip"],
    ["tallyfruit.wasm", "", undefined],
    ["tallyfruit.wasm", "identity", undefined],
    ["tallyfruit.js?v=0123", "br", "br"],
    ["files.json", "br", "br"],
    [asset(/^fonts\/.*\.ttf$/), "gzip", "gzip"],
    [asset(/\.png$/), "gzip, br", undefined],
    [asset(/\.mp3$/), "gzip, br", undefined],
  ];
  for (const [file, accept, coding] of cases) {
    const res = await get(server.url + file, accept ? { "Accept-Encoding": accept } : {});
    const what = `${file} with "${accept}"`;
    assert.equal(res.status, 200, what);
    assert.equal(res.headers["content-encoding"], coding, what);
    const plain = fs.readFileSync(path.join(h.SITE, file.split("?")[0]));
    assert.ok(decode[coding](res.body).equals(plain), `${what}: the bytes decode to the file`);
    if (coding) assert.ok(res.body.length < plain.length * 0.9, `${what}: ${res.body.length} of ${plain.length} bytes`);
    if (file.endsWith(".wasm")) {
      assert.equal(res.headers["content-type"], "application/wasm", what);
      assert.match(res.headers.vary || "", /Accept-Encoding/, what);
    }
  }
  const head = await get(server.url + "tallyfruit.wasm", { "Accept-Encoding": "br" }, "HEAD");
  assert.equal(head.headers["content-encoding"], "br");
  assert.equal(Number(head.headers["content-length"]), fs.statSync(path.join(h.SITE, "tallyfruit.wasm.br")).size);
  assert.equal((await get(server.url + "no-such-file.wasm", { "Accept-Encoding": "br" })).status, 404);
});
