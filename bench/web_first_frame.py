#!/usr/bin/python3
"""The web page's first frame over a slow phone link: DevTools throttles a fresh headless
Chromium to 9 Mbit/s down and up with 40 ms of latency, the browser cache off, and the page is
served by tools/web-serve (gzip). The figure is the game's own "first frame drawn at N ms"
(from the start of the navigation).

The bare side downloads the same files over the same link in parallel and draws nothing: the
floor that the transfer alone sets. With --old SITE a kept earlier build takes its turns too.
The sides take turns (the first alternating), and each figure is the median over the runs.

    bench/web_first_frame.py [--runs N] [--old OLD_SITE] SITE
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

LINK = dict(offline=False, latency=40, downloadThroughput=9e6 / 8, uploadThroughput=9e6 / 8)
FILES = ["skyvolt.js", "skyvolt.wasm", "skyvolt.data"]
BARE_PAGE = """<!doctype html><meta charset="utf-8"><script>
Promise.all(%s.map(f => fetch(f).then(r => r.arrayBuffer()))).then(() =>
  console.log("bare: done at " + Math.round(performance.now()) + " ms"));
</script>"""


class Site:
    """A copy of a built page with the bare page beside it, served by web-serve."""

    def __init__(self, folder, tmp, name):
        self.folder = os.path.join(tmp, name)
        shutil.copytree(folder, self.folder)
        with open(os.path.join(self.folder, "bare.html"), "w") as f:
            f.write(BARE_PAGE % FILES)
        env = dict(os.environ, WEB_SERVE_QUIET="1")
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "tools", "web-serve"), "--port", "0", self.folder],
            stdout=subprocess.PIPE, text=True, env=env)
        line = self.proc.stdout.readline()
        self.url = "http://127.0.0.1:%s/" % line.rsplit(":", 1)[1].strip()

    def size(self):
        """The page's own files gzipped: what a first visit downloads before its first frame."""
        import gzip
        total = 0
        for name in os.listdir(self.folder):
            if name.endswith(".gz") or name in ("bare.html", "sw.js") or \
                    not os.path.isfile(os.path.join(self.folder, name)):
                continue
            with open(os.path.join(self.folder, name), "rb") as f:
                total += len(gzip.compress(f.read(), 6))
        return total

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def one_run(url, marker):
    """ms from the navigation's start to the console line that starts with marker."""
    b = browser.Browser()
    try:
        page = b.page()
        page.set_viewport(430, 932, 1, mobile=True)
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", cacheDisabled=True)
        page.call("Network.emulateNetworkConditions", **LINK)
        page.navigate(url)
        deadline = time.time() + 60
        while time.time() < deadline:
            for line in list(page.console):
                at = line.find(marker)
                if at >= 0:
                    tail = line[at + len(marker):]
                    return float(tail.split(" ms")[0])
            time.sleep(0.02)
        raise RuntimeError("no %r within 60 s: %s" % (marker, page.console[-5:]))
    finally:
        b.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--old")
    parser.add_argument("site")
    args = parser.parse_args()
    tmp = tempfile.mkdtemp(prefix="skyvolt-bench-web-")
    sites = {"new": Site(args.site, tmp, "new")}
    if args.old:
        sites["old"] = Site(args.old, tmp, "old")
    sides = [("page", "new", "index.html", "first frame drawn at "),
             ("bare", "new", "bare.html", "bare: done at ")]
    if args.old:
        sides.insert(1, ("page", "old", "index.html", "first frame drawn at "))
    times = {(kind, s): [] for kind, s, _, _ in sides}
    try:
        for run in range(args.runs):
            order = sides if run % 2 == 0 else list(reversed(sides))
            for kind, s, path, marker in order:
                times[(kind, s)].append(one_run(sites[s].url + path, marker))
        for s, site in sites.items():
            print(f"{s}: {site.size() / 1e6:.2f} MB gzipped")
        for key, values in times.items():
            print(f"{key[0]:5s} {key[1]:3s}: median {statistics.median(values):.0f} ms "
                  f"({min(values):.0f}-{max(values):.0f}) over {len(values)} runs")
        new, bare = times[("page", "new")], times[("bare", "new")]
        ratios = [a / b for a, b in zip(new, bare)]
        print(f"first frame / bare download: {statistics.median(ratios):.2f} "
              f"({min(ratios):.2f}-{max(ratios):.2f})")
        if args.old:
            old = times[("page", "old")]
            ratios = [a / b for a, b in zip(new, old)]
            print(f"first frame new / old: {statistics.median(ratios):.2f} "
                  f"({min(ratios):.2f}-{max(ratios):.2f})")
    finally:
        for site in sites.values():
            site.close()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
