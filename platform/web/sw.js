// The page's offline copy. The build writes the list of its files with their SHA-256 below; the
// cache is named after the whole list, so a rebuilt page is a new cache. Each file is checked
// against its hash as it is stored, so a half-updated server never leaves a mixed copy.
// A new build waits until no page of the game is open (no skipWaiting, no claim): a running
// page never changes builds under it. Requests for anything not in the list (the icon list,
// its pictures, the input scripts) are not touched: they go to the network as they are.
"use strict";
var BUILD = "@BUILD@";
var FILES = "@FILES@";
var CACHE = "skyvolt-build-" + BUILD;
var BASE = new URL("./", self.location.href);
var KNOWN = new Set(FILES.map(function (f) { return new URL(f[0], BASE).href; }));

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), function (b) {
    return b.toString(16).padStart(2, "0");
  }).join("");
}

// The file as this build made it: first through the HTTP cache's revalidation, then, if that
// copy is not this build's, straight from the server.
async function fetchChecked(path, sha256) {
  for (const mode of ["no-cache", "reload"]) {
    const response = await fetch(new Request(new URL(path, BASE), {cache: mode}));
    if (!response.ok) throw new Error(path + ": HTTP " + response.status);
    const body = await response.arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", body)) === sha256) {
      return new Response(body, {headers: {
        "Content-Type": response.headers.get("Content-Type") || "application/octet-stream"}});
    }
  }
  throw new Error(path + ": the server has another build");
}

self.addEventListener("install", function (event) {
  event.waitUntil((async function () {
    const responses = await Promise.all(FILES.map(function (f) {
      return fetchChecked(f[0], f[1]);
    }));
    const cache = await caches.open(CACHE);
    await Promise.all(FILES.map(function (f, i) {
      return cache.put(new URL(f[0], BASE).href, responses[i]);
    }));
  })());
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.startsWith("skyvolt-build-") && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  url.hash = "";
  // The page itself under any query (?script=...&stage=...), and the folder's address.
  if (request.mode === "navigate" && url.origin === BASE.origin &&
      (url.pathname === BASE.pathname || url.pathname === BASE.pathname + "index.html")) {
    url.href = new URL("index.html", BASE).href;
  }
  if (!KNOWN.has(url.href)) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(url.href);
  }).then(function (kept) {
    return kept || fetch(request);
  }));
});
