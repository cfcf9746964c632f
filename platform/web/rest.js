// Runs inside the program before main: the rest of the shipped files (skyvolt-rest.data, made by
// pack_rest.py) is fetched once the first frame is drawn and mounted when it has arrived whole;
// the game's screens that need it wait until then (the engine's late_assets). A recorded run
// (?script=, ?stage=) plays frame by frame as headless does, so it has every file before main.
// A failed or refused download is tried again, a little later each time, for as long as the page
// is open; the service worker's copy answers offline.
Module.skyvoltRest = (function () {
  var kFile = "skyvolt-rest.data";
  var kMaxBytes = 32 << 20; // far above what the build packs; a larger answer is not ours
  var kRetryMs = [1000, 2000, 4000, 8000, 15000, 30000];
  var rest = {here: false, started: false, shown: false, failures: 0, failed: false};
  var afterArrival = [];
  // Runs fn once the files are here (the offline copy waits, not to download them twice).
  rest.whenHere = function (fn) {
    if (rest.here) fn();
    else afterArrival.push(fn);
  };

  function page() {
    return Module.skyvoltPage || {};
  }
  // Only a player held waiting for the files sees these.
  function say(text, keep) {
    if (page().notice) page().notice(text, keep, true);
  }

  // The pack's files, checked against the pack's own length before anything is written.
  function files(buffer) {
    if (buffer.byteLength < 4 || buffer.byteLength > kMaxBytes) throw new Error("bad size");
    var headerBytes = new DataView(buffer).getUint32(0, true);
    if (headerBytes > buffer.byteLength - 4) throw new Error("bad header length");
    var header = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, headerBytes)));
    var list = header && header.files;
    if (!Array.isArray(list)) throw new Error("no file list");
    var at = 4 + headerBytes, out = [];
    list.forEach(function (f) {
      var path = f[0], size = f[1];
      if (typeof path !== "string" || !/^\/(assets|fonts)\/[A-Za-z0-9_.\/-]+$/.test(path) ||
          path.indexOf("..") >= 0 || !Number.isInteger(size) || size < 0 ||
          size > buffer.byteLength - at) {
        throw new Error("bad entry " + JSON.stringify(f).slice(0, 80));
      }
      out.push([path, new Uint8Array(buffer, at, size)]);
      at += size;
    });
    if (at !== buffer.byteLength) throw new Error("length does not match its list");
    return out;
  }

  // Writes the checked files a few milliseconds at a time, one slice an animation frame (a
  // timer where the page is hidden and has none), so that the frames around the arrival stay
  // short; the promise gives the count once every file is written.
  rest.sliceMs = 4;
  function nextSlice(fn) {
    var ran = false;
    function once() {
      if (!ran) { ran = true; fn(); }
    }
    requestAnimationFrame(once);
    setTimeout(once, 100);
  }
  function mount(buffer) {
    var list = files(buffer), at = 0;
    rest.mounting = true;
    return new Promise(function (resolve, reject) {
      (function slice() {
        try {
          var until = performance.now() + rest.sliceMs;
          while (at < list.length) {
            var f = list[at++];
            FS.mkdirTree(f[0].slice(0, f[0].lastIndexOf("/")));
            FS.writeFile(f[0], f[1]);
            if (performance.now() >= until) break;
          }
        } catch (e) {
          rest.mounting = false;
          return reject(e);
        }
        if (at < list.length) return nextSlice(slice);
        rest.mounting = false;
        resolve(list.length);
      })();
    });
  }

  // The answer's bytes, read no further than kMaxBytes.
  function readCapped(r) {
    var reader = r.body.getReader(), chunks = [], total = 0;
    function next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var all = new Uint8Array(total), at = 0;
          chunks.forEach(function (c) { all.set(c, at); at += c.length; });
          return all.buffer;
        }
        total += step.value.length;
        if (total > kMaxBytes) {
          reader.cancel();
          throw new Error("over " + kMaxBytes + " bytes");
        }
        chunks.push(step.value);
        return next();
      });
    }
    return next();
  }

  function fetchPack() {
    return fetch(kFile, {credentials: "same-origin"}).then(function (r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return readCapped(r);
    });
  }

  // Tries until the pack is mounted; `then` runs once it is.
  function load(then) {
    rest.failed = false;
    fetchPack().then(mount).then(function (n) {
      rest.here = true;
      console.log("skyvolt: the rest of the files mounted (" + n + " files)");
      if (rest.shown) say("", false);
      then();
      afterArrival.splice(0).forEach(function (fn) { fn(); });
    }).catch(function (e) {
      var wait = kRetryMs[Math.min(rest.failures, kRetryMs.length - 1)];
      rest.failures++;
      rest.failed = true;
      console.warn("skyvolt: the rest of the files: " + e.message + "; again in " + wait + " ms");
      if (rest.shown) say("データを読み込めません。接続を確かめてください。", true);
      setTimeout(function () { load(then); }, wait);
    });
  }

  // The player waits for a screen that needs the files: the page says so until they are here.
  rest.held = function () {
    rest.shown = true;
    if (!rest.here) say(rest.failed ? "データを読み込めません。接続を確かめてください。"
                                    : "読み込み中…", true);
  };

  function startAfterFirstFrame() {
    if (rest.started) return;
    rest.started = true;
    load(function () { Module.ccall("skyvolt_rest_arrived", null, [], []); });
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    if (!Module.skyvoltWholeFirst) return;
    rest.started = true;
    addRunDependency("skyvolt-rest");
    load(function () { removeRunDependency("skyvolt-rest"); });
  });
  // The game's main loop draws on animation frames; two of them after main, the first frame
  // is drawn. A hidden page has no animation frames: the timer starts it there.
  Module.postRun = [].concat(Module.postRun || [], function () {
    requestAnimationFrame(function () { requestAnimationFrame(startAfterFirstFrame); });
    setTimeout(startAfterFirstFrame, 1000);
  });
  return rest;
})();
