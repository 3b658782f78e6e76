// The page's offline copy. Every file the page fetches is kept in a cache named after the
// build (page.js puts them there; this worker serves them and keeps what it fetches itself),
// so the game starts again with no network.
//
// Files are keyed by their content: the page asks for assets/PATH?v=HASH and
// tallyfruit.wasm?v=HASH (the hashes of files.json), so a file that did not change between two
// builds has the same key in both. A new build's worker, before it takes over, fills its own
// cache with every file the old copy held, for the same pictures' resolution and languages
// (and any file the new build added to them): a file whose content is unchanged is copied from
// the old cache, only the rest is fetched. Each file's bytes are checked against its hash in
// files.json. Only when all are in does the new worker take over and drop the old cache; if
// anything fails, the install fails, the old worker and its copy stay, and the browser tries
// again at a later visit (what was already copied is kept, and not fetched twice).
"use strict";
const BUILD = "__TALLYFRUIT_BUILD__";
const CACHE = "tallyfruit-" + BUILD;
const PREFIX = "tallyfruit-";
const SCOPE = new URL("./", self.location).href;
// The page's own files: under their plain names (the manifest and the HTML name them so).
const PLAIN = { "index.html": "./", "page.js": "page.js", "manifest.webmanifest": "manifest.webmanifest",
  "icons/icon-192.png": "icons/icon-192.png", "icons/icon-512.png": "icons/icon-512.png" };
const HASHED = ["tallyfruit.js", "tallyfruit.wasm"];
const PARALLEL = 6;

const log = (text) => console.log("tallyfruit: " + text);

async function hashOf(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
  return Array.from(digest.subarray(0, 8), (b) => b.toString(16).padStart(2, "0")).join("");
}

const assetKey = (f) => new URL("assets/" + f[0] + "?v=" + f[5], SCOPE).href;

// The files the old copies were filled for: the pictures' resolutions and the languages of
// the assets they hold (by path, looked up in the new list). Empty when there is no old copy.
async function oldChoice(list) {
  const byPath = new Map(list.files.map((f) => [f[0], f]));
  const res = new Set(), langs = new Set(), assetsUrl = new URL("assets/", SCOPE).href;
  let held = 0;
  for (const name of await caches.keys()) {
    if (!name.startsWith(PREFIX) || name === CACHE) continue;
    const cache = await caches.open(name);
    for (const req of await cache.keys()) {
      const url = new URL(req.url);
      url.search = "";
      if (!url.href.startsWith(assetsUrl)) continue;
      const f = byPath.get(decodeURIComponent(url.href.slice(assetsUrl.length)));
      if (!f) continue;
      held++;
      if (f[3] === "1x" || f[3] === "2x") res.add(f[3]);
      if (typeof f[4] === "string" && f[4]) langs.add(f[4]);
    }
  }
  return { held, res, langs };
}

// Every file the new copy must hold: [key (the address it is fetched from), hash].
function wanted(list, choice) {
  const out = [];
  for (const [name, url] of Object.entries(PLAIN)) out.push([new URL(url, SCOPE).href, list.page[name]]);
  for (const name of HASHED) out.push([new URL(name + "?v=" + list.page[name], SCOPE).href, list.page[name]]);
  if (choice.held === 0) return out;
  const ofLanguage = (f) => f[4] === "" || choice.langs.has(f[4]) || (Array.isArray(f[4]) && f[4].some((c) => choice.langs.has(c)));
  for (const f of list.files)
    if ((f[3] === "any" || choice.res.has(f[3])) && ofLanguage(f)) out.push([assetKey(f), f[5]]);
  return out;
}

// One file into the new cache: already there, copied from an old cache when its bytes are the
// same, else fetched. Resolves "kept", "copied" or "fetched"; throws when the bytes are wrong.
async function fill(cache, key, hash) {
  if (await cache.match(key)) return "kept";
  // Under its content's address, else under its plain one (a copy made before files carried
  // their hashes): either is taken only when its bytes are the ones files.json names.
  const plain = new URL(key);
  plain.search = "";
  for (const old of [await caches.match(key), plain.href !== key ? await caches.match(plain.href) : undefined]) {
    if (!old) continue;
    const bytes = await old.arrayBuffer();
    if ((await hashOf(bytes)) === hash) {
      await cache.put(key, new Response(bytes, { headers: { "Content-Type": old.headers.get("Content-Type") || "" } }));
      return "copied";
    }
  }
  const res = await fetch(key, { cache: "no-cache" });
  if (!res.ok) throw new Error(key + ": " + res.status);
  const bytes = await res.arrayBuffer();
  const got = await hashOf(bytes);
  if (got !== hash) throw new Error(key + " has the content " + got + ", files.json says " + hash);
  await cache.put(key, new Response(bytes, { headers: { "Content-Type": res.headers.get("Content-Type") || "" } }));
  return "fetched";
}

// Whether an older build left a copy with assets in it.
async function oldCopy() {
  const assetsUrl = new URL("assets/", SCOPE).href;
  for (const name of await caches.keys()) {
    if (!name.startsWith(PREFIX) || name === CACHE) continue;
    if ((await (await caches.open(name)).keys()).some((req) => req.url.startsWith(assetsUrl))) return true;
  }
  return false;
}

async function install() {
  // A first visit fills its copy itself, as it fetches: nothing is fetched twice.
  if (!(await oldCopy())) return;
  const res = await fetch("files.json", { cache: "no-store" });
  if (!res.ok) throw new Error("files.json: " + res.status);
  const listBytes = await res.arrayBuffer();
  const list = JSON.parse(new TextDecoder().decode(listBytes));
  if (list.build !== BUILD) throw new Error("files.json is of build " + list.build + ", this worker of " + BUILD);
  if (!list.page || !Array.isArray(list.files)) throw new Error("files.json lists no content hashes");
  const choice = await oldChoice(list);
  const cache = await caches.open(CACHE);
  const todo = wanted(list, choice);
  const counts = { kept: 0, copied: 0, fetched: 0 };
  let next = 0;
  async function worker() {
    while (next < todo.length) {
      const [key, hash] = todo[next++];
      counts[await fill(cache, key, hash)]++;
    }
  }
  await Promise.all(Array.from({ length: PARALLEL }, worker));
  // The check: every file of the list is in (a put that failed would have thrown, but a
  // browser short of room may drop entries).
  for (const [key] of todo) if (!(await cache.match(key))) throw new Error(key + " is not in the new copy");
  // The start screen's part of the list, then files.json last: a cache that has it holds
  // everything.
  const first = await fetch("start.json", { cache: "no-store" });
  if (!first.ok) throw new Error("start.json: " + first.status);
  const firstBytes = await first.arrayBuffer();
  if (JSON.parse(new TextDecoder().decode(firstBytes)).build !== BUILD) throw new Error("start.json is of another build");
  await cache.put(new URL("start.json", SCOPE).href, new Response(firstBytes, { headers: { "Content-Type": "application/json" } }));
  await cache.put(new URL("files.json", SCOPE).href, new Response(listBytes, { headers: { "Content-Type": "application/json" } }));
  log(`build ${BUILD} installed: ${todo.length} files, ${counts.copied} unchanged and copied, ${counts.fetched} fetched`);
}

self.addEventListener("install", (event) => {
  event.waitUntil(install()
    .then(() => self.skipWaiting())
    .catch((e) => {
      console.error("tallyfruit: the new build waits, the offline copy stays as it is: " + e.message);
      throw e;
    }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  // The page itself under any address options (?level=3) is the one cached page.
  const key = req.mode === "navigate" ? SCOPE : req.url;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(key, { ignoreSearch: req.mode === "navigate" });
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok && new URL(req.url).pathname.endsWith("/sw.js") === false) cache.put(key, res.clone()).catch(() => {});
    return res;
  }));
});
