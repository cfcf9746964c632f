// The page as an installed app: the offline copy is registered once the game runs, and the input
// script of a recorded run is kept for playing offline. A new build is taken by the browser's
// own rule: once no page of the game is open any more, so never under a running game.
(function () {
  "use strict";
  // Service workers need a secure context (https, or this machine's own address); elsewhere
  // the page plays online only.
  var workers = "serviceWorker" in navigator ? navigator.serviceWorker : null;
  var known = null; // the registration of an earlier visit
  if (workers) workers.getRegistration().then(function (r) { known = r; }, function () {});

  var Module = window.Module;
  // The worker is registered under the server's build name, so a new build is a new worker at
  // once (the browser's own check for a changed worker can come a minute later); it waits until
  // every page of the game is closed. Offline there is nothing to ask.
  function register() {
    fetch("sw.js", {cache: "no-store"}).then(function (r) {
      if (!r.ok) throw new Error("sw.js: HTTP " + r.status);
      return r.text();
    }).then(function (text) {
      var build = /var BUILD = "([0-9a-f]+)"/.exec(text);
      if (!build) throw new Error("sw.js names no build");
      var script = "sw.js?build=" + build[1];
      var active = known && known.active;
      if (active && active.scriptURL === new URL(script, window.location.href).href) return;
      return workers.register(script, {updateViaCache: "none"});
    }).catch(function (e) {
      if (navigator.onLine !== false) console.warn("skyvolt: no offline copy: " + e.message);
    });
  }
  // A second after main and after the rest of the files: the first frames and the rest are not
  // held up by the copy's downloads, which the HTTP cache mostly answers by then.
  Module.postRun = [].concat(Module.postRun || [], function () {
    if (!workers) return;
    var later = function () { setTimeout(register, 1000); };
    if (Module.skyvoltRest) Module.skyvoltRest.whenHere(later);
    else later();
  });

  // A recorded run's script comes from the network when it can, else from the copy kept the
  // last time it did.
  var RUNS = "skyvolt-runs";
  Module.skyvoltFetchScript = function (name) {
    return fetch(name, {credentials: "same-origin", cache: "no-cache"}).then(function (r) {
      if (r.ok && window.caches) {
        var copy = r.clone();
        caches.open(RUNS).then(function (c) { return c.put(name, copy); }).catch(function () {});
      }
      return r;
    }, function (error) {
      if (!window.caches) throw error;
      return caches.match(name, {cacheName: RUNS}).then(function (kept) {
        if (!kept) throw error;
        return kept;
      });
    });
  };
})();
