#!/usr/bin/python3
"""The page as an installed web app, in a real headless Chromium served by tools/web-serve:
installable with a clean manifest; after one visit it starts and plays with the network off,
the save kept and the icon strip falling back as it does online; a rebuilt page is taken at
the next launch once no page of the game is open, never under a running one.

    webapp_test.py SITE_DIR FIXTURES_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SITE, FIXTURES = (sys.argv[1:3] + [None] * 2)[:2]
FINISH = os.path.join(ROOT, "platform", "web", "finish_site.py")
LIST_PATH = "icon/txt/list_android.txt"


class Server:
    """tools/web-serve on a port of its own; stop() and start() keep the port (the origin)."""

    def __init__(self, folder):
        self.folder, self.port = folder, 0
        self.start()

    def start(self):
        self.proc = subprocess.Popen(
            [os.path.join(ROOT, "tools", "web-serve"), "--port", str(self.port), self.folder],
            stdout=subprocess.PIPE, text=True, env=dict(os.environ, WEB_SERVE_QUIET="1"))
        line = self.proc.stdout.readline()
        if not line:
            raise RuntimeError("web-serve did not start")
        self.port = int(line.rsplit(":", 1)[1])
        self.url = f"http://127.0.0.1:{self.port}/"

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class WebAppTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not SITE or not os.path.exists(os.path.join(SITE, "sw.js")):
            raise unittest.SkipTest("no web build: run scripts/build-web")
        cls.tmp = tempfile.mkdtemp(prefix="skyvolt-webapp-test-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(getattr(cls, "tmp", ""), ignore_errors=True)

    def site(self, name, icon_list_url=None):
        """A copy of the build served on its own origin, as a deploy with its settings would be."""
        folder = os.path.join(self.tmp, name)
        shutil.copytree(SITE, folder)
        shutil.copy(os.path.join(FIXTURES, "runs", "stage01.txt"), folder)
        if icon_list_url:
            self.edit_page(folder, "# icon_list_url", f"icon_list_url = {icon_list_url}\n#")
        server = Server(folder)
        self.addCleanup(server.stop)
        return folder, server

    def edit_page(self, folder, old, new):
        """Changes index.html and writes the worker for the changed build, as a rebuild does."""
        page = os.path.join(folder, "index.html")
        with open(page, encoding="utf-8") as f:
            html = f.read()
        self.assertIn(old, html)
        with open(page, "w", encoding="utf-8") as f:
            f.write(html.replace(old, new, 1))
        subprocess.run([sys.executable, FINISH, folder, "-"], check=True, capture_output=True)

    def browser(self):
        b = browser.Browser()
        self.addCleanup(b.close)
        return b

    def tab(self, page):
        self.addCleanup(page.close)
        page.set_viewport(430, 932, 1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        return page

    def launch(self, page, url):
        """Opens the page and waits for its first frame; the mark of where its lines start."""
        mark = page.mark()
        page.navigate(url)
        page.wait_log("first frame drawn", 60, mark)
        return mark

    def wait_js(self, page, expression, what, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if page.eval(expression):
                return
            time.sleep(0.1)
        self.fail(f"no {what} within {timeout} s; console: {page.console[-10:]}")

    def wait_offline_copy(self, page):
        self.wait_js(page, "navigator.serviceWorker.getRegistration().then(r => !!(r && r.active"
                     " && r.active.state === 'activated'))", "active service worker")

    def cached_urls(self, page):
        return page.eval("caches.keys().then(ns => Promise.all(ns.map(n => caches.open(n)"
                         ".then(c => c.keys()).then(rs => rs.map(r => n + ' ' + r.url)))))"
                         ".then(a => a.flat())")

    def test_installable_with_a_clean_manifest(self):
        folder, server = self.site("installable")
        page = self.tab(self.browser().page())
        self.launch(page, server.url + "index.html")
        self.wait_offline_copy(page)
        self.assertEqual(page.call("Page.getInstallabilityErrors")["installabilityErrors"], [])
        manifest = page.call("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        self.assertEqual(manifest["parsed"]["scope"], server.url)
        # Every icon, the manifest's and the page's own links, is there at the size it claims.
        icons = [(i["src"], i["sizes"]) for i in json.loads(manifest["data"])["icons"]]
        icons += [(page.eval(f"document.querySelector('link[rel={rel}]').href"), size)
                  for rel, size in (("icon", "32x32"), ("apple-touch-icon", "180x180"))]
        for src, size in icons:
            with self.subTest(icon=src):
                got = page.eval(f"(() => {{ const i = new Image(); i.src = {json.dumps(src)};"
                                " return i.decode().then(() => i.naturalWidth + 'x' +"
                                " i.naturalHeight); })()")
                self.assertEqual(got, size)

    def test_after_one_visit_it_plays_offline_and_keeps_the_save(self):
        icons = os.path.join(self.tmp, "icons")
        os.makedirs(os.path.join(icons, "icon", "txt"))
        os.makedirs(os.path.join(icons, "img"))
        shutil.copy(os.path.join(ROOT, "assets", "Retina", "kumo_jump.png"),
                    os.path.join(icons, "img", "alpha-hd.png"))
        icon_server = browser.StaticServer(icons, {"Access-Control-Allow-Origin": "*"})
        self.addCleanup(icon_server.close)
        with open(os.path.join(icons, LIST_PATH), "w", encoding="utf-8") as f:
            f.write(f"alpha {icon_server.url}img/alpha-hd.png https://store.example/a あ 1 0\n")
        folder, server = self.site("offline", icon_server.url + LIST_PATH)
        page = self.tab(self.browser().page())

        # Online: the help, the title with its downloaded strip, then the recorded run's clear.
        self.launch(page, server.url + "index.html")
        page.wait_scene("HelpLayer", 10)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_log("IconAd: 通信終了", 15)
        page.wait_for(lambda e: e.get("type") == "http" and e["url"].endswith("alpha-hd.png"),
                      10, what="icon picture request")
        self.wait_offline_copy(page)
        mark = self.launch(page, server.url + "index.html?script=stage01.txt&stage=1")
        page.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "power32.wav", 60,
                      mark, "the clear sound")
        page.wait_scene("SelectLayer", 10, mark)
        page.wait_for(lambda e: e.get("type") == "log" and e["text"] == "web: save stored",
                      10, mark, "the clear's save stored")
        self.assertEqual(browser.saved_no(page, self.tmp), 2)

        # No network at all: the browser's emulation, and both servers gone.
        page.call("Network.enable")
        page.call("Network.emulateNetworkConditions", offline=True, latency=0,
                  downloadThroughput=-1, uploadThroughput=-1)
        server.stop()
        icon_server.close()
        mark = self.launch(page, server.url + "index.html")
        page.wait_scene("TitleLayer", 10, mark)
        page.wait_log("IconAd: 通信エラー", 15, mark)  # the strip's own tiles, as online
        self.assertEqual(browser.saved_no(page, self.tmp), 2)
        time.sleep(1.0)
        shot = os.path.join(self.tmp, "offline-title.png")
        page.screenshot(shot, page.canvas_rect())
        from PIL import Image
        colours = Image.open(shot).convert("RGB").getcolors(1 << 20)
        self.assertGreater(len(colours), 500)  # the title's pictures, not a blank canvas
        # The offline copy has every file before the first frame: none was missing.
        self.assertEqual([e["text"] for e in page.events(mark) if e.get("type") == "log" and
                          ("not found" in e["text"] or "cannot load" in e["text"])], [])
        kept = self.cached_urls(page)
        self.assertFalse([u for u in kept if icon_server.url in u], kept)

        mark = self.launch(page, server.url + "index.html?script=stage01.txt&stage=1")
        page.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "power32.wav", 60,
                      mark, "the clear sound offline")
        page.wait_scene("SelectLayer", 10, mark)
        self.assertEqual(browser.saved_no(page, self.tmp), 2)

    def test_a_rebuilt_page_is_taken_once_no_page_of_the_game_is_open(self):
        folder, server = self.site("rebuilt")
        b = self.browser()
        first = self.tab(b.page())
        self.launch(first, server.url + "index.html")
        self.wait_offline_copy(first)
        first_worker = first.eval("navigator.serviceWorker.getRegistration()"
                                  ".then(r => r.active.scriptURL)")
        self.edit_page(folder, "<title>", "<!-- build two --><title>")
        rebuilt = "document.documentElement.outerHTML.includes('build two')"

        # The next launch still runs the build it has, while the new one is fetched.
        mark = self.launch(first, server.url + "index.html?stage=1")
        first.wait_scene("GameLayer", 10, mark)
        self.assertFalse(first.eval(rebuilt))
        self.wait_js(first, "navigator.serviceWorker.getRegistration()"
                     ".then(r => !!(r && r.waiting))", "the new build waiting")
        first.eval("window.sameDocument = true")
        in_stage = first.mark()

        # A second tab opens while the first is in its stage: the old build too, waiting while
        # the first one plays.
        second = self.tab(b.new_page())
        second.navigate(server.url + "index.html")
        self.wait_js(second, "!!document.getElementById('takeover') &&"
                     " !document.getElementById('takeover').hidden", "the second tab waiting")
        self.assertFalse(second.eval(rebuilt))
        self.assertTrue(first.eval("window.sameDocument === true"))
        self.assertFalse([e for e in first.events(in_stage) if e.get("type") == "scene"])

        # Once no page of the game is open, the next launch takes the new build, and the old
        # copy is dropped.
        watcher = self.tab(b.new_page())
        watcher.call("ServiceWorker.enable")
        b.close_page(first.target_id)
        b.close_page(second.target_id)
        deadline = time.time() + 120
        while not any(v["status"] == "activated" and "build=" in v["scriptURL"] and
                      v["scriptURL"] not in first_worker for v in
                      list(watcher.worker_versions.values())):
            self.assertLess(time.time(), deadline, watcher.worker_versions)
            time.sleep(0.2)
        third = watcher
        self.launch(third, server.url + "index.html")
        self.assertTrue(third.eval(rebuilt))
        builds = {u.split(" ")[0] for u in self.cached_urls(third)
                  if u.startswith("skyvolt-build-")}
        self.assertEqual(len(builds), 1, builds)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
