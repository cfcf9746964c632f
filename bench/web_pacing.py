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
- bare: bench/baseline/web_bare_frame.cpp drawing the help screen's picture on every frame; 20 s
  from its first frame.

With --old SITE a kept earlier build plays the title and stage 20 too. The sides take turns
(the first alternating). Printed per side: p50, p99 and max over the runs'
pooled intervals after each run's first second, the count over 33 ms, and the scene that was
shown last before each of the five longest.

    bench/web_pacing.py [--runs N] [--seconds S] [--bare BARE_DIR] [--old OLD_SITE] SITE
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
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


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100.0 * (len(s) - 1))))]


def run_side(site, side, seconds):
    b, page = ff.open_page(None)
    try:
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=RECORDER)
        if side == "title":
            page.navigate(site.url + "index.html")
            page.wait_scene("HelpLayer", 60)
            page.wait_log("web: save stored", 10)
            time.sleep(0.3)
            start = page.eval("performance.now()")
            page.tap(160, 284)
        elif side == "stage 20":
            page.navigate(site.url + "index.html?script=stage20.txt&stage=20")
            page.wait_scene("GameLayer", 60)
            start = page.eval("skyvoltScenes.length ? skyvoltScenes[0][0] : performance.now()")
        else:
            page.navigate(site.url + "bare.html?loop")
            start = ff.wait_console(page, "bare: " + ff.FIRST_FRAME)
        time.sleep(max(0.0, seconds - (page.eval("performance.now()") - start) / 1000.0))
        frames = page.eval("skyvoltFrames")
        scenes = page.eval("skyvoltScenes")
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
    return late


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--bare")
    parser.add_argument("--old")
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
    sides = ["title", "stage 20", "bare"] + (["title old", "stage 20 old"] if args.old else [])
    got = {s: [] for s in sides}
    p99s = {s: [] for s in sides}
    loads = []
    try:
        for r in range(args.runs):
            loads.append(ff.load_average())
            for side in (sides if r % 2 == 0 else list(reversed(sides))):
                kind, old, _ = side.partition(" old")
                late = run_side(sites["old" if old else "new"], kind, args.seconds)
                got[side] += late
                p99s[side].append(percentile([i for i, _ in late], 99))
        for side in sides:
            values = [i for i, _ in got[side]]
            worst = sorted(got[side], reverse=True)[:5]
            print(f"{side:8s}: {len(values)} intervals, p50 {percentile(values, 50):.1f} ms, "
                  f"p99 {percentile(values, 99):.1f} ms, max {max(values):.1f} ms, "
                  f"{sum(v > 33.0 for v in values)} over 33 ms; longest: " +
                  ", ".join(f"{i:.0f} ({name})" for i, name in worst))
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
