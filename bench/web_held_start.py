#!/usr/bin/python3
"""The title's start pressed before the page's later files have come, in Chromium's trace.

A first visit goes from the help screen to the title while a loopback server holds
skyvolt-rest.data; start is tapped, the files are let go, and the trace runs until the select
screen has shown for a second. Printed per run and site: the longest tasks of the page's main
thread, as CPU/wall ms and what ran in them (see web_pacing.py). The sites take turns.

    bench/web_held_start.py [--runs N] SITE [OLD_SITE]
"""
import argparse
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "web"))
import browser  # noqa: E402
import web_pacing as wp  # noqa: E402
import web_first_frame as ff  # noqa: E402


def held_start(site):
    release = threading.Event()

    def gate(path):
        if path.startswith("/skyvolt-rest.data"):
            release.wait(60)
        return None
    server = browser.StaticServer(site, gate=gate)
    b = browser.Browser()
    page = b.page()
    try:
        page.set_viewport(ff.VIEW_W, ff.VIEW_H, 1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.navigate(server.url + "index.html")
        page.wait_scene("HelpLayer", 60)
        page.wait_log("web: save stored", 10)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        time.sleep(1.5)
        events, done = [], threading.Event()
        page.listeners["Tracing.dataCollected"] = lambda p: events.extend(p["value"])
        page.listeners["Tracing.tracingComplete"] = lambda p: done.set()
        page.call("Tracing.start", categories=wp.TRACED, transferMode="ReportEvents")
        page.tap(160, 232)
        time.sleep(0.3)
        mark = page.mark()
        release.set()
        page.wait_scene("SelectLayer", 20, mark)
        time.sleep(1.0)
        page.call("Tracing.end")
        done.wait(60)
    finally:
        release.set()
        page.close()
        b.close()
        server.close()
    return sorted(wp.main_thread_tasks(events), key=lambda t: -t[1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("sites", nargs="+")
    args = parser.parse_args()
    for r in range(args.runs):
        print(f"load average {ff.load_average():.0f}")
        for site in args.sites if r % 2 == 0 else list(reversed(args.sites)):
            longest = held_start(site)[:5]
            print(f"  {site}: " + ", ".join(f"{t[1]:.1f}/{t[2]:.0f} ({t[3]})" for t in longest))


if __name__ == "__main__":
    main()
