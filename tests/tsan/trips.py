#!/usr/bin/env python3
"""Title <-> stage trips on the ThreadSanitizer build, with the title's icon list and its
pictures served from 127.0.0.1: every worker thread (pictures, HTTP, fonts, sound) gets work
while the main loop goes back and forth. Fails on any ThreadSanitizer report (a thread left
running at exit included), a non-zero exit, or trips that did not run to their end."""
import argparse
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ASSETS = os.path.join(ROOT, "assets")
PICTURES = {"/img/a-hd.png": "Retina/kumo_jump.png", "/img/b-hd.png": "Retina/help_back.png",
            "/img/c.png": "normal/kumo_jump.png"}


class Handler(http.server.BaseHTTPRequestHandler):
    def __init__(self, *args, files, **kw):
        self.files = files
        super().__init__(*args, **kw)

    def do_GET(self):
        body = self.files.get(self.path.split("?")[0])
        self.send_response(200 if body is not None else 404)
        body = body if body is not None else b"not here"
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def trip_script(trips, end_dump):
    """Title -> select -> stage 1 -> pause -> give up -> result -> title, 200 frames a trip."""
    lines = []
    for i in range(trips):
        f = 200 * i
        lines += [f"{f + 10} tap 160 232", f"{f + 50} tap 51 408", f"{f + 100} key 6",
                  f"{f + 110} tap 215 257", f"{f + 160} tap 93 240"]
    lines += [f"{200 * trips} dump {end_dump}", f"{200 * trips + 1} quit"]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--trips", type=int, default=6)
    ap.add_argument("--timeout", type=float, default=600)
    args = ap.parse_args()

    files = {}
    for path, asset in PICTURES.items():
        with open(os.path.join(ASSETS, asset), "rb") as f:
            files[path] = f.read()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, files=files))
    base = f"http://127.0.0.1:{server.server_address[1]}"
    files["/list.txt"] = "".join(
        f"app{n} {base}{p} https://store.example/app{n} tile{n} 1 1\n"
        for n, p in enumerate(PICTURES)).encode()
    threading.Thread(target=server.serve_forever, daemon=True).start()

    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy",
               TSAN_OPTIONS=f"suppressions={HERE}/tsan.supp:report_thread_leaks=1:"
                            f"second_deadlock_stack=1:exitcode=66")
    with tempfile.TemporaryDirectory(prefix="skyvolt-tsan-") as work:
        data = os.path.join(work, "data")
        os.makedirs(data)
        script, trace, dump = (os.path.join(work, n) for n in ("trips.txt", "t.jsonl", "end.json"))
        with open(script, "w", encoding="utf-8") as s:
            s.write(trip_script(args.trips, dump))
        problems = []
        # The first launch shows the help and makes the save; the second plays the trips.
        for n, extra in enumerate([["--frames", "30"], ["--script", script, "--trace", trace]]):
            cmd = [args.binary, "--headless", "--data-dir", data, "--set",
                   f"icon_list_url={base}/list.txt", *extra]
            p = subprocess.run(cmd, env=env, capture_output=True, text=True, errors="replace",
                               timeout=args.timeout)
            reports = p.stderr.count("WARNING: ThreadSanitizer")
            if p.returncode != 0 or reports:
                problems.append(f"launch {n}: exit {p.returncode}, {reports} reports\n"
                                f"{p.stderr[-20000:]}")
        server.shutdown()
        if not problems:
            with open(trace, encoding="utf-8") as t:
                events = [json.loads(line) for line in t]
            scenes = [e["layer"] for e in events if e["type"] == "scene"]
            urls = {e["url"] for e in events if e["type"] == "http"}
            if not os.path.exists(dump):
                problems.append("the trips did not run to their end")
            if scenes.count("GameLayer") != args.trips or scenes.count("ResultLayer") != args.trips:
                problems.append(f"scenes were {scenes}")
            if not {base + p for p in ["/list.txt", *PICTURES]} <= urls:
                problems.append(f"the list and its pictures were not all asked for: {sorted(urls)}")
            print(f"tsan: {args.trips} trips, {len(scenes)} scenes, {len(urls)} addresses asked "
                  f"for, no reports")
    for p in problems:
        print("tsan: FAILED", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
