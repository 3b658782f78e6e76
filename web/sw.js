// The page's offline copy. Every file the page fetches is kept in a cache named after the
// build (page.js puts them there; this worker serves them and keeps what it fetches itself),
// so the game starts again with no network. A new build has a new name: it installs beside
// the old one, takes over, and the old build's cache is dropped.
"use strict";
const BUILD = "__TALLYFRUIT_BUILD__";
const CACHE = "tallyfruit-" + BUILD;
const SHELL = ["./", "page.js", "tallyfruit.js", "manifest.webmanifest", "files.json"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(SHELL.map((url) => cache.match(url).then((hit) => hit || cache.add(url)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("tallyfruit-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const req = event.request;
  if (req.method !== "GET" || new URL(req.url).origin !== self.location.origin) return;
  // The page itself under any address options (?level=3) is the one cached page.
  const key = req.mode === "navigate" ? new URL("./", self.location).href : req.url;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const hit = await cache.match(key, { ignoreSearch: req.mode === "navigate" });
    if (hit) return hit;
    const res = await fetch(req);
    if (res.ok && new URL(req.url).pathname.endsWith("/sw.js") === false) cache.put(key, res.clone()).catch(() => {});
    return res;
  }));
});
