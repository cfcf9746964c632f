#!/usr/bin/python3
"""The web page's first frame against a bare Emscripten SDL page drawing the same frame.

A fresh headless Chromium (browser cache off) opens each page, served by tools/web-serve (gzip),
on localhost and over a phone link that DevTools throttles to 9 Mbit/s down and up with 40 ms of
latency. A fresh profile has no save, so the game's first frame is the help screen: its one
picture over the whole canvas. The bare page (bench/baseline/web_bare_frame.cpp, built by
scripts/build-web into BUILD/bench-bare) opens SDL with WebGL and an audio device, decodes the
same picture with SDL_image and draws it on a canvas of the same size. Each side's figure is its
own "first frame drawn at N ms" (from the start of the navigation).

A third side downloads in parallel the files the page needs before its first frame (the
program and its first data file; the rest of the files come after it) and draws nothing: the
floor that the transfer alone sets. With --old SITE a kept earlier build takes its turns too. The sides take
turns (the first alternating); each figure is the median over the runs, each ratio the median
of the per-run ratios, with the load average beside them.

With --returning, a returning player's first frame instead, on localhost: the same browser
opens the page a second time once the offline copy is in (its first screen is then the title,
every file from the copy); the old site, when given, takes its turns.

    bench/web_first_frame.py [--runs N] [--bare BARE_DIR] [--old OLD_SITE] [--returning] SITE
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import browser  # noqa: E402

LINKS = {
    "localhost": None,
    "9 Mbit/s, 40 ms": dict(offline=False, latency=40, downloadThroughput=9e6 / 8,
                            uploadThroughput=9e6 / 8),
}
VIEW_W, VIEW_H = 430, 932  # a phone's viewport, CSS pixels at scale 1
FILES = ["skyvolt.js", "skyvolt.wasm", "skyvolt.data"]
DOWNLOAD_PAGE = """<!doctype html><meta charset="utf-8"><script>
Promise.all(%s.map(f => fetch(f).then(r => r.arrayBuffer()))).then(() =>
  console.log("download: done at " + Math.round(performance.now()) + " ms"));
</script>"""
# The canvas's drawing size as the game's page picks it (platform/web/page.js).
BARE_PAGE = """<!doctype html><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;background:#000}</style>
<canvas id="canvas"></canvas><script>
var h = Math.min(innerHeight, innerWidth * 568 / 320);
var high = Math.max(640, Math.min(1136, Math.round(h * (devicePixelRatio || 1))));
var wide = Math.round(high * 320 / 568);
var c = document.getElementById("canvas");
c.style.height = Math.floor(h) + "px";
c.style.width = Math.floor(h * 320 / 568) + "px";
addEventListener("error", function (e) { console.log("bare: error " + e.message); });
var Module = {canvas: c, arguments: [String(wide), String(high)].concat(
    location.search.indexOf("loop") >= 0 ? ["loop"] : []),
  print: function (l) { console.log(l); }, printErr: function (l) { console.warn(l); }};
</script><script async src="web_bare_frame.js"></script>"""
FIRST_FRAME = "first frame drawn at "


def load_average():
    with open("/proc/loadavg") as f:
        return float(f.read().split()[0])


class Site:
    """A copy of a built page with the bare pages beside it, served by web-serve."""

    def __init__(self, folder, bare, tmp, name):
        self.folder = os.path.join(tmp, name)
        shutil.copytree(folder, self.folder)
        with open(os.path.join(self.folder, "download.html"), "w") as f:
            f.write(DOWNLOAD_PAGE % FILES)
        if bare:
            for n in os.listdir(bare):
                if n.startswith("web_bare_frame."):
                    shutil.copy(os.path.join(bare, n), self.folder)
            with open(os.path.join(self.folder, "bare.html"), "w") as f:
                f.write(BARE_PAGE)
        env = dict(os.environ, WEB_SERVE_QUIET="1")
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "tools", "web-serve"), "--port", "0", self.folder],
            stdout=subprocess.PIPE, text=True, env=env)
        line = self.proc.stdout.readline()
        self.url = "http://127.0.0.1:%s/" % line.rsplit(":", 1)[1].strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def open_page(link):
    """A fresh browser and its tab, the phone viewport set and the link throttled."""
    b = browser.Browser()
    page = b.page()
    page.set_viewport(VIEW_W, VIEW_H, 1, mobile=True)
    page.call("Network.enable")
    page.call("Network.setCacheDisabled", cacheDisabled=True)
    if link:
        page.call("Network.emulateNetworkConditions", **link)
    return b, page


def wait_console(page, marker, timeout=60):
    """The number after marker in the first console line that has it."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        for line in list(page.console):
            at = line.find(marker)
            if at >= 0:
                return float(line[at + len(marker):].split(" ms")[0])
        time.sleep(0.02)
    raise RuntimeError("no %r within %d s: %s" % (marker, timeout, page.console[-5:]))


def one_run(url, marker, link):
    b, page = open_page(link)
    try:
        page.navigate(url)
        return wait_console(page, marker)
    finally:
        page.close()
        b.close()


def returning_run(url):
    """The first frame of a second visit, the offline copy answering."""
    b = browser.Browser()
    page = b.page()
    try:
        page.set_viewport(VIEW_W, VIEW_H, 1, mobile=True)
        page.navigate(url)
        deadline = time.time() + 60
        while not any("web: save stored" in line for line in list(page.console)):
            if time.time() > deadline:
                raise RuntimeError("no save stored within 60 s")
            time.sleep(0.05)
        while not page.eval("navigator.serviceWorker.getRegistration().then("
                            "r => !!(r && r.active && r.active.state === 'activated'))"):
            if time.time() > deadline:
                raise RuntimeError("no offline copy within 60 s")
            time.sleep(0.2)
        page.console.clear()
        page.navigate(url)
        return wait_console(page, FIRST_FRAME)
    finally:
        page.close()
        b.close()


def returning(sites, runs):
    times = {s: [] for s in sites}
    loads = []
    for run in range(runs):
        loads.append(load_average())
        for s in (list(sites) if run % 2 == 0 else list(reversed(list(sites)))):
            times[s].append(returning_run(sites[s].url + "index.html"))
    print("returning player (offline copy), localhost:")
    for s, values in times.items():
        print(f"  page     {s:3s}: {summary(values)} over {len(values)} runs")
    if "old" in times:
        print(f"  first frame new / old: {ratio(times['new'], times['old'])}")
    print(f"load average {min(loads):.0f}-{max(loads):.0f} (median {statistics.median(loads):.0f})")


def summary(values):
    return f"median {statistics.median(values):.0f} ms ({min(values):.0f}-{max(values):.0f})"


def ratio(a, b):
    r = [x / y for x, y in zip(a, b)]
    return f"{statistics.median(r):.2f} ({min(r):.2f}-{max(r):.2f})"


def bare_page(site, bare=None):
    """The built bare page's folder (default SITE/../bench-bare); exits when it is not built."""
    bare = bare or os.path.join(os.path.dirname(os.path.abspath(site)), "bench-bare")
    if not os.path.exists(os.path.join(bare, "web_bare_frame.wasm")):
        sys.exit(f"no bare page in {bare}: build it with scripts/build-web")
    return bare


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--bare", help="folder of the built bare page (default SITE/../bench-bare)")
    parser.add_argument("--old")
    parser.add_argument("--returning", action="store_true")
    parser.add_argument("site")
    args = parser.parse_args()
    bare = bare_page(args.site, args.bare)
    tmp = tempfile.mkdtemp(prefix="skyvolt-bench-web-")
    sites = {"new": Site(args.site, bare, tmp, "new")}
    if args.old:
        sites["old"] = Site(args.old, None, tmp, "old")
    if args.returning:
        try:
            return returning(sites, args.runs)
        finally:
            for site in sites.values():
                site.close()
            shutil.rmtree(tmp, ignore_errors=True)
    sides = [("page", "new", "index.html", FIRST_FRAME),
             ("bare", "new", "bare.html", "bare: " + FIRST_FRAME),
             ("download", "new", "download.html", "download: done at ")]
    if args.old:
        sides.insert(1, ("page", "old", "index.html", FIRST_FRAME))
    loads = []
    try:
        for link_name, link in LINKS.items():
            times = {(kind, s): [] for kind, s, _, _ in sides}
            for run in range(args.runs):
                order = sides if run % 2 == 0 else list(reversed(sides))
                loads.append(load_average())
                for kind, s, path, marker in order:
                    times[(kind, s)].append(one_run(sites[s].url + path, marker, link))
            print(f"{link_name}:")
            for (kind, s), values in times.items():
                print(f"  {kind:8s} {s:3s}: {summary(values)} over {len(values)} runs")
            print(f"  first frame / bare page: "
                  f"{ratio(times[('page', 'new')], times[('bare', 'new')])}")
            print(f"  first frame / download alone: "
                  f"{ratio(times[('page', 'new')], times[('download', 'new')])}")
            if args.old:
                print(f"  first frame new / old: "
                      f"{ratio(times[('page', 'new')], times[('page', 'old')])}")
        print(f"load average {min(loads):.0f}-{max(loads):.0f} "
              f"(median {statistics.median(loads):.0f}) on {os.cpu_count()} cores")
    finally:
        for site in sites.values():
            site.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
