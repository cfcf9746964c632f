// The page's side of decoding pictures from outside: each picture goes to a worker of its own
// (picture-worker.js, beside the page), at most two at a time, and its pixels wait here until
// the main loop takes them. A worker over its budget is ended, which stops its decoding.
Module.skyvoltPictures = (function () {
  var kWorkers = 2; // as the desktop's decoding threads
  var jobs = new Map(); // id -> {state: "queued"|"running"|"done"|"failed", ...}
  var queue = [];
  var running = 0;

  function end(job, ok, result) {
    if (job.worker) job.worker.terminate();
    job.worker = null;
    clearTimeout(job.timer);
    job.bytes = null;
    if (job.state === "running") running--;
    job.state = ok ? "done" : "failed";
    if (ok) job.result = result;
    else job.why = result;
    next();
  }

  function next() {
    while (running < kWorkers && queue.length) {
      var job = queue.shift();
      if (job.state !== "queued") continue;
      start(job);
    }
  }

  function start(job) {
    running++;
    job.state = "running";
    var w;
    try {
      w = new Worker("picture-worker.js");
    } catch (e) {
      return end(job, false, "no worker");
    }
    job.worker = w;
    w.onmessage = function (e) {
      var m = e.data;
      if (job.state !== "running") return;
      if (m.started) {
        if (job.budgetMs > 0)
          job.timer = setTimeout(function () { end(job, false, "over its budget"); }, job.budgetMs);
        return;
      }
      end(job, m.ok, m.ok ? m : m.why);
    };
    w.onerror = function (e) {
      e.preventDefault();
      if (job.state === "running") end(job, false, "the worker failed");
    };
    var bytes = job.bytes;
    job.bytes = null;
    w.postMessage({id: job.id, bytes: bytes, maxSide: job.maxSide, maxScans: job.maxScans,
                   fitSide: job.fitSide}, [bytes]);
  }

  return {
    // `bytes` is an ArrayBuffer the worker takes over.
    post: function (id, bytes, limits) {
      var job = {id: id, bytes: bytes, state: "queued", maxSide: limits.maxSide,
                 maxScans: limits.maxScans, fitSide: limits.fitSide, budgetMs: limits.budgetMs};
      jobs.set(id, job);
      queue.push(job);
      next();
    },
    // 0 while under way; 1 with the result's size once decoded; -1 when refused.
    poll: function (id) {
      var job = jobs.get(id);
      if (!job || job.state === "failed") return {state: -1, why: job ? job.why : "unknown"};
      if (job.state !== "done") return {state: 0};
      return {state: 1, w: job.result.w, h: job.result.h};
    },
    take: function (id) {
      var job = jobs.get(id);
      jobs.delete(id);
      return job && job.state === "done" ? new Uint8Array(job.result.pixels) : null;
    },
    drop: function (id) {
      var job = jobs.get(id);
      if (!job) return;
      jobs.delete(id);
      if (job.state === "queued" || job.state === "running") end(job, false, "dropped");
    },
    // What is under way, for tests and the console.
    stats: function () {
      return {jobs: jobs.size, running: running, queued: queue.length};
    }
  };
})();
