"""Headless Chromium driven through the DevTools protocol, and small loopback HTTP servers.

Nothing here downloads a browser: Chromium comes from the system (PATH or SKYVOLT_CHROMIUM)."""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

import websocket  # python3-websocket


def find_chromium():
    env = os.environ.get("SKYVOLT_CHROMIUM")
    if env:
        return env
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    """One Chromium with a fresh profile; `page()` is its first tab."""

    def __init__(self, profile=None, autoplay=True):
        exe = find_chromium()
        if not exe:
            raise RuntimeError("no Chromium on PATH (install the chromium package)")
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="skyvolt-chromium-")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--enable-unsafe-swiftshader", "--remote-debugging-port=0",
                 "--user-data-dir=" + self.profile, "--window-size=430,932"]
        if autoplay:
            flags.append("--autoplay-policy=no-user-gesture-required")
        # Chromium refuses to start as root with its sandbox; our users are not root.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.proc = subprocess.Popen([exe] + flags + ["about:blank"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.proc.poll() is not None:
                self.close()
                raise RuntimeError("Chromium did not open its DevTools port")
            time.sleep(0.05)
        time.sleep(0.1)
        with open(port_file) as f:
            self.port = int(f.readline())

    def page(self):
        import urllib.request
        deadline = time.time() + 10
        while True:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as r:
                targets = [t for t in json.load(r) if t.get("type") == "page"]
            if targets or time.time() > deadline:
                break
            time.sleep(0.1)
        return Page(targets[0]["webSocketDebuggerUrl"])

    def new_page(self):
        """Another tab of the same browser (and profile), blank."""
        import urllib.request
        with urllib.request.urlopen(urllib.request.Request(
                f"http://127.0.0.1:{self.port}/json/new?about:blank", method="PUT")) as r:
            target = json.load(r)
        return Page(target["webSocketDebuggerUrl"])

    def close_page(self, target_id):
        import urllib.request
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/close/{target_id}"):
            pass

    def close(self, keep_profile=False):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile and not keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    """A tab: commands, console lines (the game's trace) and screenshots."""

    def __init__(self, ws_url):
        self.ws_url = ws_url
        self.target_id = ws_url.rsplit("/", 1)[1]
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.console = []  # every console line, in order
        self.kinds = []  # (console type, line): "log", "info", "warning", "error"...
        self.exceptions = []  # uncaught exceptions, as the console would show them
        self.worker_versions = {}  # service worker versions, once ServiceWorker.enable is called
        self.listeners = {}  # method -> fn(params), for the other events (tracing's)
        self.lock = threading.Lock()
        self.results = {}
        self.cv = threading.Condition(self.lock)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.call("Runtime.enable")
        self.call("Page.enable")

    def _read(self):
        while True:
            try:
                msg = json.loads(self.ws.recv())
            except Exception:
                with self.cv:
                    self.results[-1] = None
                    self.cv.notify_all()
                return
            with self.cv:
                if "id" in msg:
                    self.results[msg["id"]] = msg
                elif msg.get("method") == "ServiceWorker.workerVersionUpdated":
                    for v in msg["params"]["versions"]:
                        self.worker_versions[v["versionId"]] = v
                elif msg.get("method") == "Runtime.consoleAPICalled":
                    args = msg["params"]["args"]
                    line = " ".join(str(a.get("value", a.get("description", "")))
                                    for a in args)
                    self.console.append(line)
                    self.kinds.append((msg["params"]["type"], line))
                elif msg.get("method") == "Runtime.exceptionThrown":
                    d = msg["params"]["exceptionDetails"]
                    self.exceptions.append(d.get("exception", {}).get("description", d["text"]))
                elif msg.get("method") in self.listeners:
                    self.listeners[msg["method"]](msg["params"])
                self.cv.notify_all()

    def call(self, method, **params):
        with self.cv:
            self.next_id += 1
            mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        with self.cv:
            if not self.cv.wait_for(lambda: mid in self.results or -1 in self.results, 60):
                raise TimeoutError(method)
            msg = self.results.pop(mid, None)
        if msg is None:
            raise RuntimeError("DevTools connection closed")
        if "error" in msg:
            raise RuntimeError(f"{method}: {msg['error']}")
        return msg.get("result", {})

    def eval(self, expression):
        r = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError(f"{expression}: {r['exceptionDetails']}")
        return r["result"].get("value")

    def events(self, start=0):
        """The game's trace events (JSON console lines) from console index `start` on."""
        with self.lock:
            lines = self.console[start:]
        out = []
        for line in lines:
            if line.startswith("{"):
                try:
                    out.append(json.loads(line))
                except ValueError:
                    pass
        return out

    def mark(self):
        with self.lock:
            return len(self.console)

    def wait_for(self, pred, timeout=30, start=0, what="event"):
        """The first trace event from `start` on that satisfies pred."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for e in self.events(start):
                if pred(e):
                    return e
            time.sleep(0.05)
        tail = "\n".join(self.console[-25:])
        raise AssertionError(f"no {what} within {timeout} s; last console lines:\n{tail}")

    def wait_log(self, text, timeout=30, start=0):
        return self.wait_for(lambda e: e.get("type") == "log" and text in e.get("text", ""),
                             timeout, start, f"log line containing {text!r}")

    def wait_scene(self, layer, timeout=30, start=0):
        return self.wait_for(lambda e: e.get("type") == "scene" and e.get("layer") == layer,
                             timeout, start, f"scene {layer}")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def canvas_rect(self):
        return self.eval("(() => { const r = document.getElementById('canvas')"
                         ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")

    def to_page(self, x, y):
        """Design pixels (origin bottom-left, 320 x 568) to page coordinates."""
        left, top, w, h = self.canvas_rect()
        return left + x / 320.0 * w, top + (568.0 - y) / 568.0 * h

    def touch(self, kind, x, y, ident=1):
        px, py = self.to_page(x, y)
        points = [] if kind == "touchEnd" else [{"x": px, "y": py, "id": ident}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, x, y):
        self.touch("touchStart", x, y)
        time.sleep(0.08)
        self.touch("touchEnd", x, y)

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            left, top, w, h = clip
            params["clip"] = {"x": left, "y": top, "width": w, "height": h, "scale": 1}
        data = self.call("Page.captureScreenshot", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def set_viewport(self, width, height, scale=1, mobile=False):
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=mobile)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extra_headers = {}
    gate = None

    def do_GET(self):
        # A test's gate may hold a request, or answer it with an error status instead.
        status = type(self).gate(self.path) if type(self).gate else None
        if status:
            self.send_error(status)
            return
        super().do_GET()

    def end_headers(self):
        for k, v in self.extra_headers.items():
            self.send_header(k, v)
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A page that drops a transfer halfway (a body over the game's cap) is expected.
        if not isinstance(sys.exc_info()[1], (ConnectionResetError, BrokenPipeError)):
            super().handle_error(request, client_address)


class StaticServer:
    """Serves a folder on 127.0.0.1 at a free port, with optional extra headers. `gate(path)`,
    if given, is called before each GET: it may wait, and a status it returns is the answer."""

    def __init__(self, folder, headers=None, gate=None):
        handler = type("Handler", (_QuietHandler,), {"extra_headers": dict(headers or {}),
                                                     "gate": staticmethod(gate) if gate else None})
        handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                      **{".wasm": "application/wasm", ".js": "text/javascript"})
        self.httpd = _Server(("127.0.0.1", 0), functools.partial(handler, directory=folder))
        self.port = self.httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def saved_no(page, folder):
    """`no` of the save as the page's file system holds it now."""
    data = page.eval("Array.from(Module.FS.readFile('/save/tavuro.db'))")
    path = os.path.join(folder, "copy.db")
    with open(path, "wb") as f:
        f.write(bytes(data))
    with sqlite3.connect(path) as db:
        return db.execute("select no from user_table where id = 1").fetchone()[0]
