#!/usr/bin/python3
"""Frame intervals of the web page over 20 s, against the bare page drawing on every frame.

Each run is a fresh headless Chromium at a phone's viewport, the page served on localhost by
tools/web-serve. The intervals are those between the page's animation frames (a callback of its
own on every requestAnimationFrame, which the game's main loop shares): a frame that takes the
main thread long shows as a long interval.

- title: the help screen of a first visit, tapped; 20 s from the tap (the help->title change and
  the title's strip included).
- stage 20: the recorded winning run of stage 20 (tests/fixtures/runs/stage20.txt, played a frame
  per animation frame); 20 s from the stage's first scene (the stage->clear change included).
- result: stage 1 with a launch and no more input, so that the hero falls: the stage->result
  change and the result screen, 20 s from the stage's first scene.
- bare: bench/baseline/web_bare_frame.cpp drawing the help screen's picture on every frame; 20 s
  from its first frame.

With --trace each run also records Chromium's trace of the page's main thread, where the
machine's load does not count: every task's own CPU time (the trace's thread time), and among
them the game's frames (the animation-frame callbacks). Printed per side: the frames' own work
p50/p99/max, the tasks over 16 ms of CPU with what ran in them, after the first second and
before it from the first scene on (the first screen's, where the later files arrive), and the
tasks that took over 33 ms of wall time with little CPU (the thread waiting: on the machine, or
on the GPU process).

With --old SITE a kept earlier build plays the title and stage 20 too. The sides take turns
(the first alternating). Printed per side: p50, p99 and max over the runs'
pooled intervals after each run's first second, the count over 33 ms, and the scene that was
shown last before each of the five longest.

    bench/web_pacing.py [--runs N] [--seconds S] [--trace] [--bare BARE_DIR] [--old OLD_SITE] SITE
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_first_frame as ff  # noqa: E402

RECORDER = """
window.skyvoltFrames = []; window.skyvoltScenes = [];
(function tick(t) { skyvoltFrames.push(performance.now()); requestAnimationFrame(tick); })();
(function () {
  var log = console.log;
  console.log = function (line) {
    if (typeof line === "string" && line.indexOf('"type":"scene"') >= 0)
      skyvoltScenes.push([performance.now(), JSON.parse(line).layer]);
    return log.apply(console, arguments);
  };
})();
"""

# A launch on frame 60, then nothing: the hero falls out of stage 1 and the result screen shows.
MISS = "60 down 1 240 60\n80 up 1 240 60\n"


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1))))]


TRACED = "toplevel,devtools.timeline,disabled-by-default-devtools.timeline"
# What a task ran, by the event nested in it that took longest.
KINDS = {"FireAnimationFrame": "frame", "TimerFire": "timer", "FunctionCall": "script",
         "EventDispatch": "event", "ResourceReceivedData": "network", "ParseHTML": "parse",
         "EvaluateScript": "script", "v8.compile": "compile", "v8.wasm.compiledModule": "compile",
         "UpdateLayoutTree": "style", "Layout": "layout", "Paint": "paint",
         "RunMicrotasks": "microtasks", "GCEvent": "gc", "MajorGC": "gc", "MinorGC": "gc"}


def main_thread_tasks(events):
    """(start us, thread-time ms, wall ms, what, own frame ms or None) of the renderer's main
    thread."""
    names = {(e["pid"], e["tid"]) for e in events
             if e.get("ph") == "M" and e.get("name") == "thread_name" and
             e.get("args", {}).get("name") == "CrRendererMain"}
    frames = {}
    for e in events:
        if e.get("name") == "FireAnimationFrame" and (e["pid"], e["tid"]) in names:
            frames[(e["pid"], e["tid"])] = frames.get((e["pid"], e["tid"]), 0) + 1
    if not frames:
        return []
    main = max(frames, key=frames.get)
    mine = sorted((e for e in events if (e.get("pid"), e.get("tid")) == main and
                   e.get("ph") == "X" and "dur" in e), key=lambda e: e["ts"])
    tasks = []
    for e in mine:
        # Only the outermost of the nested task events.
        if e["name"] in ("ThreadControllerImpl::RunTask", "RunTask") and "tdur" in e and \
                not (tasks and e["ts"] < tasks[-1][2]):
            tasks.append([e["ts"], e["tdur"] / 1000.0, e["ts"] + e["dur"], {}, None])
    i = 0
    for e in mine:
        if e["name"] not in KINDS:
            continue
        while i < len(tasks) and tasks[i][2] < e["ts"]:
            i += 1
        if i < len(tasks) and tasks[i][0] <= e["ts"]:
            kind = KINDS[e["name"]]
            t = e.get("tdur", e["dur"]) / 1000.0
            tasks[i][3][kind] = tasks[i][3].get(kind, 0) + t
            if kind == "frame":
                tasks[i][4] = (tasks[i][4] or 0) + t
    return [(ts, cpu, (end - ts) / 1000.0, max(k, key=k.get) if k else "-", own)
            for ts, cpu, end, k, own in tasks]


def run_side(site, side, seconds, trace=False):
    b, page = ff.open_page(None)
    events, traced = [], threading.Event()
    try:
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=RECORDER)
        if trace:
            page.listeners["Tracing.dataCollected"] = lambda p: events.extend(p["value"])
            page.listeners["Tracing.tracingComplete"] = lambda p: traced.set()
            page.call("Tracing.start", categories=TRACED, transferMode="ReportEvents")
        if side == "title":
            page.navigate(site.url + "index.html")
            page.wait_scene("HelpLayer", 60)
            page.wait_log("web: save stored", 10)
            time.sleep(0.3)
            start = page.eval("performance.now()")
            page.tap(160, 284)
        elif side in ("stage 20", "result"):
            page.navigate(site.url + ("index.html?script=stage20.txt&stage=20" if side == "stage 20"
                                      else "index.html?script=miss.txt&stage=1"))
            page.wait_scene("GameLayer", 60)
            start = page.eval("skyvoltScenes.length ? skyvoltScenes[0][0] : performance.now()")
        else:
            page.navigate(site.url + "bare.html?loop")
            start = ff.wait_console(page, "bare: " + ff.FIRST_FRAME)
        # The trace's clock against the page's: a stamp at a known page time.
        stamp = page.eval("(t => (console.timeStamp('skyvolt ' + t), t))(performance.now())")
        time.sleep(max(0.0, seconds - (page.eval("performance.now()") - start) / 1000.0))
        frames = page.eval("skyvoltFrames")
        scenes = page.eval("skyvoltScenes")
        if trace:
            page.call("Tracing.end")
            traced.wait(120)
    finally:
        page.close()
        b.close()
    frames = [t for t in frames if start <= t <= start + seconds * 1000.0]
    late = []  # (interval, scene shown before it), after the first second
    for a, t in zip(frames, frames[1:]):
        if a < start + 1000.0:
            continue
        shown = [name for at, name in scenes if at <= t]
        late.append((t - a, shown[-1] if shown else "-"))
    if not trace:
        return late, []
    marks = [e["ts"] for e in events if e.get("name") == "TimeStamp" and
             e.get("args", {}).get("data", {}).get("message", "").startswith("skyvolt ")]
    if not marks:
        sys.exit("the trace has no time stamp of ours")
    to_page = lambda ts: (ts - marks[0]) / 1000.0 + stamp  # noqa: E731
    # (cpu ms, what, frame's own ms or None, scene, in the window, wall ms): from the first scene
    # on, so that the first screen's own tasks (the later files' arrival among them) show too.
    busy = []
    first = scenes[0][0] if scenes else start
    for ts, cpu, wall, what, own in main_thread_tasks(events):
        at = to_page(ts)
        if first <= at <= start + seconds * 1000.0:
            shown = [name for t, name in scenes if t <= at]
            busy.append((cpu, what, own, shown[-1] if shown else "-", at >= start + 1000.0,
                         wall))
    return late, busy


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--bare")
    parser.add_argument("--old")
    parser.add_argument("--trace", action="store_true")
    parser.add_argument("site")
    args = parser.parse_args()
    bare = ff.bare_page(args.site, args.bare)
    run = os.path.join(ff.ROOT, "tests", "fixtures", "runs", "stage20.txt")
    if not os.path.exists(run):
        sys.exit(f"missing fixture {run}")
    tmp = tempfile.mkdtemp(prefix="skyvolt-bench-pacing-")
    sites = {"new": ff.Site(args.site, bare, tmp, "site")}
    if args.old:
        sites["old"] = ff.Site(args.old, None, tmp, "old")
    for site in sites.values():
        shutil.copy(run, site.folder)
        with open(os.path.join(site.folder, "miss.txt"), "w") as f:
            f.write(MISS)
    sides = ["title", "stage 20", "result", "bare"] + (
        ["title old", "stage 20 old", "result old"] if args.old else [])
    got = {s: [] for s in sides}
    p99s = {s: [] for s in sides}
    tasks = {s: [] for s in sides}
    loads = []
    try:
        for r in range(args.runs):
            loads.append(ff.load_average())
            for side in (sides if r % 2 == 0 else list(reversed(sides))):
                kind, old, _ = side.partition(" old")
                late, busy = run_side(sites["old" if old else "new"], kind, args.seconds,
                                      args.trace)
                got[side] += late
                tasks[side] += busy
                p99s[side].append(percentile([i for i, _ in late], 99))
        for side in sides:
            values = [i for i, _ in got[side]]
            worst = sorted(got[side], reverse=True)[:5]
            print(f"{side:8s}: {len(values)} intervals, p50 {percentile(values, 50):.1f} ms, "
                  f"p99 {percentile(values, 99):.1f} ms, max {max(values):.1f} ms, "
                  f"{sum(v > 33.0 for v in values)} over 33 ms; longest: " +
                  ", ".join(f"{i:.0f} ({name})" for i, name in worst))
        for side in sides if args.trace else []:
            own = [t[2] for t in tasks[side] if t[2] is not None and t[4]]
            if not own:
                continue
            print(f"{side:8s}: frames' own work p50 {percentile(own, 50):.1f} ms, "
                  f"p99 {percentile(own, 99):.1f} ms, max {max(own):.1f} ms (CPU)")
            for inside, when in [(True, "after the first second"),
                                 (False, "before it, from the first scene")]:
                long = sorted((t for t in tasks[side] if t[0] > 16.0 and t[4] == inside),
                              reverse=True)
                print(f"          {len(long)} tasks over 16 ms of CPU {when}: " +
                      ", ".join(f"{t[0]:.0f} ({t[1]}, {t[3]})" for t in long[:8]))
            waits = sorted(((t[5], t[0], t[1], t[3]) for t in tasks[side]
                            if t[4] and t[5] > 33.0 and t[0] <= 16.0), reverse=True)
            print(f"          {len(waits)} tasks over 33 ms of wall time but not 16 of CPU after "
                  "the first second (ms wall/CPU): " +
                  ", ".join(f"{w:.0f}/{c:.0f} ({k}, {n})" for w, c, k, n in waits[:6]))
        for side in [s for s in sides if s != "bare"]:
            ratios = [a / b for a, b in zip(p99s[side], p99s["bare"])]
            print(f"{side} p99 / bare p99: {statistics.median(ratios):.2f} "
                  f"({min(ratios):.2f}-{max(ratios):.2f})")
        print(f"load average {min(loads):.0f}-{max(loads):.0f} "
              f"(median {statistics.median(loads):.0f}) on {os.cpu_count()} cores")
    finally:
        for site in sites.values():
            site.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
