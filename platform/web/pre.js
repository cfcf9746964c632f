// Runs inside the program before main: one tab at a time holds the save, the save folder comes
// from IndexedDB before the launch sequence reads it, and the input script named by the page is
// fetched beside the page.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var page = Module.skyvoltPage || {};
  function say(text) {
    if (page.notice) page.notice(text);
  }
  FS.mkdir("/save");

  // -- Writing the save folder through to IndexedDB ------------------------------------------
  // One write at a time; a save asked for during a write is written when it ends. A write that
  // fails or never answers is reported, and the next save writes everything again.
  var kNoAnswerMs = 10000;
  var sync = {busy: false, again: false, idle: []};
  var unsaved = false; // no storage at all: said once, then saves do nothing
  function report(ok, why) {
    if (!ok) say("保存できませんでした。次の保存でもう一度試します。");
    Module.ccall("skyvolt_web_saved", null, ["number", "string"], [ok ? 1 : 0, why || ""]);
  }
  function write() {
    sync.busy = true;
    sync.again = false;
    var answered = false;
    var timer = setTimeout(function () { done("no answer from IndexedDB"); }, kNoAnswerMs);
    function done(err) {
      if (answered) return;
      answered = true;
      clearTimeout(timer);
      sync.busy = false;
      report(!err, err && (err.name || err.message || String(err)));
      if (sync.again) return write();
      var waiting = sync.idle;
      sync.idle = [];
      waiting.forEach(function (f) { f(); });
    }
    try {
      FS.syncfs(false, done);
    } catch (e) {
      done(e);
    }
  }
  Module.skyvoltPersist = function () {
    if (unsaved || Module.skyvoltHandedOver) return;
    if (sync.busy) sync.again = true;
    else write();
  };
  // Calls `then` once every write asked for so far has ended (with one last write first).
  function afterWrites(then) {
    if (unsaved) return then();
    sync.idle.push(then);
    if (!sync.busy) write();
  }

  // The library's own write never answers when the browser refuses it: a full quota aborts the
  // transaction, which it does not listen to. The same reconciliation, answering however the
  // transaction ends.
  IDBFS.reconcile = function (src, dst, callback) {
    var create = Object.keys(src.entries).filter(function (k) {
      var d = dst.entries[k];
      return !d || src.entries[k].timestamp.getTime() !== d.timestamp.getTime();
    }).sort();
    var remove = Object.keys(dst.entries).filter(function (k) {
      return !src.entries[k];
    }).sort().reverse();
    if (!create.length && !remove.length) return callback(null);
    var answered = false;
    function answer(err) {
      if (answered) return;
      answered = true;
      callback(err);
    }
    var tx;
    try {
      tx = (src.type === "remote" ? src.db : dst.db).transaction([IDBFS.DB_STORE_NAME], "readwrite");
    } catch (e) {
      return answer(e);
    }
    var store = tx.objectStore(IDBFS.DB_STORE_NAME);
    function step(err) {
      if (err && !answered) {
        answer(err);
        try { tx.abort(); } catch (e) { /* already ending */ }
      }
    }
    tx.oncomplete = function () { answer(null); };
    tx.onabort = function () { answer(tx.error || new Error("write aborted")); };
    tx.onerror = function (e) {
      e.preventDefault();
      answer(tx.error || (e.target && e.target.error) || new Error("write refused"));
    };
    create.forEach(function (path) {
      if (dst.type === "local") {
        IDBFS.loadRemoteEntry(store, path, function (err, entry) {
          if (err) return step(err);
          IDBFS.storeLocalEntry(path, entry, step);
        });
      } else {
        IDBFS.loadLocalEntry(path, function (err, entry) {
          if (err) return step(err);
          IDBFS.storeRemoteEntry(store, path, entry, step);
        });
      }
    });
    remove.forEach(function (path) {
      if (dst.type === "local") IDBFS.removeLocalEntry(path, step);
      else IDBFS.removeRemoteEntry(store, path, step);
    });
  };

  // -- Reading the save, once this tab holds it ----------------------------------------------
  function noStorage(why) {
    unsaved = true;
    console.info("skyvolt: playing without a save: " + why);
    say("このブラウザでは進み具合を保存できません。");
  }
  function readSave(then) {
    var idb = null;
    try {
      idb = window.indexedDB;
    } catch (e) { /* a sandboxed page may not even look */ }
    if (!idb) {
      noStorage("no IndexedDB");
      return then();
    }
    FS.mount(IDBFS, {}, "/save");
    FS.syncfs(true, function (err) {
      if (err) noStorage("the saved game could not be read: " + (err.name || err));
      then();
    });
  }

  // -- One tab at a time -----------------------------------------------------------------------
  // Each tab keeps its own copy of the save and writes it whole, so two playing tabs would write
  // older progress over newer. The tab that holds the lock plays; another one says so and, when
  // asked, has the playing tab write its last save and stop before it reads the save itself.
  var kLock = "skyvolt-save";
  var channel = typeof BroadcastChannel === "function" ? new BroadcastChannel("skyvolt") : null;
  var release = null;
  function hold() {
    return new Promise(function (r) { release = r; });
  }
  function start() {
    readSave(function () { removeRunDependency("skyvolt-save"); });
  }
  function handOver() {
    if (!release || Module.skyvoltHandedOver) return;
    Module.skyvoltHandedOver = true; // the main loop stops on its next turn
    afterWrites(function () {
      release();
      release = null;
      if (page.block) page.block("ゲームは別のタブで続いています。", "ここで遊ぶ", function () {
        try { sessionStorage.setItem("skyvolt-take", "1"); } catch (e) { /* just reload */ }
        location.reload();
      });
    });
  }
  function takeOver() {
    if (page.block) page.block("別のタブのゲームを終えています…");
    if (channel) channel.postMessage("take");
    navigator.locks.request(kLock, function (lock) {
      if (page.unblock) page.unblock();
      start();
      return hold();
    });
  }
  addRunDependency("skyvolt-save");
  if (!navigator.locks) {
    // No locks (a page served over plain http from another machine): as before, each tab alone.
    start();
  } else {
    if (channel) channel.onmessage = function (e) { if (e.data === "take") handOver(); };
    var asked = false;
    try {
      asked = sessionStorage.getItem("skyvolt-take") === "1";
      sessionStorage.removeItem("skyvolt-take");
    } catch (e) { /* no session storage: ask the player */ }
    navigator.locks.request(kLock, {ifAvailable: true}, function (lock) {
      if (lock) {
        start();
        return hold();
      }
      if (asked) takeOver();
      else if (page.block) page.block("ゲームは別のタブで開いています。", "ここで遊ぶ", takeOver);
      else takeOver();
    });
  }

  // -- The input script ------------------------------------------------------------------------
  var name = Module.skyvoltScript;
  if (name) {
    FS.mkdir("/input");
    addRunDependency("skyvolt-script");
    var load = Module.skyvoltFetchScript || function (n) {
      return fetch(n, {credentials: "same-origin"});
    };
    load(name).then(function (r) {
      if (!r.ok) throw new Error("HTTP " + r.status);
      return r.text();
    }).then(function (text) {
      FS.writeFile("/input/" + name, text);
    }).catch(function (e) {
      console.warn("skyvolt: script " + name + ": " + e.message);
    }).finally(function () {
      removeRunDependency("skyvolt-script");
    });
  }
});
