#!/usr/bin/python3
"""The web build in a real headless Chromium: first visit to a miss and the result screen by
touches, the picture against the headless desktop build's, the save across reloads, a
recorded winning run, and the title's strip with and without the icon server's permission.

    web_test.py SITE_DIR SKYVOLT_BINARY FIXTURES_DIR
"""
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SITE, SKYVOLT, FIXTURES = (sys.argv[1:4] + [None] * 3)[:3]
LIST_PATH = "/icon/txt/list_android.txt"
VIEW_W, VIEW_H = 430, 932  # a phone's page in CSS pixels
# The canvas inside it: the page letterboxes 320:568 into the window.
CANVAS_H = min(VIEW_H, VIEW_W * 568 // 320)
FRAME = f"{VIEW_W}x{round(CANVAS_H)}"
CANVAS_PIXELS = "(c => [c.width, c.height])(document.getElementById('canvas'))"


def design_flow_script(shot_frame, shot_path):
    """The desktop twin of the touches the browser test makes (frames at 60 per second)."""
    return "\n".join([
        "5 tap 160 284",      # help: anywhere
        "60 tap 160 232",     # title: start
        "110 tap 51 408",     # stage select: stage 1
        "160 down 1 240 60",  # right half of the band: launch
        "180 up 1 240 60",
        f"{shot_frame} screenshot {shot_path}",
        f"{shot_frame + 1} quit", ""])


def mean_difference(a_path, b_path, box=None):
    from PIL import Image, ImageChops, ImageStat
    a = Image.open(a_path).convert("RGB")
    b = Image.open(b_path).convert("RGB").resize(a.size, Image.BILINEAR)
    if box:
        a, b = a.crop(box), b.crop(box)
    return sum(ImageStat.Stat(ImageChops.difference(a, b)).mean) / 3


def least_shifted_difference(a_path, b_path, box, reach=2):
    """mean_difference over the box with b moved by up to `reach` pixels each way: the capture
    of a canvas that sits half a CSS pixel off the grid starts a device pixel or so away."""
    from PIL import Image, ImageChops, ImageStat
    a = Image.open(a_path).convert("RGB").crop(box)
    b = Image.open(b_path).convert("RGB")
    left, top, right, bottom = box
    best = 255.0
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            moved = b.crop((left + dx, top + dy, right + dx, bottom + dy))
            best = min(best, sum(ImageStat.Stat(ImageChops.difference(a, moved)).mean) / 3)
    return best


def edge_sharpness(path, box):
    """The mean step between neighbouring pixels where there is an edge, in grey levels."""
    from PIL import Image
    g = Image.open(path).convert("L").crop(box)
    w, h = g.size
    px = g.load()
    steps = [abs(px[x + 1, y] - px[x, y]) for y in range(h) for x in range(w - 1)]
    edges = [s for s in steps if s > 8]
    return sum(edges) / max(1, len(edges))


def bomb_png(width, height):
    """A small PNG whose header declares a huge picture."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\0" * (width * 4 + 1) * 8)) + chunk(b"IEND", b""))


def saved_no(page, folder):
    """`no` of the save as the page's file system holds it now."""
    data = page.eval("Array.from(Module.FS.readFile('/save/tavuro.db'))")
    path = os.path.join(folder, "copy.db")
    with open(path, "wb") as f:
        f.write(bytes(data))
    with sqlite3.connect(path) as db:
        return db.execute("select no from user_table where id = 1").fetchone()[0]


class WebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not SITE or not os.path.exists(os.path.join(SITE, "skyvolt.wasm")):
            raise unittest.SkipTest("no web build: run scripts/build-web")
        cls.tmp = tempfile.mkdtemp(prefix="skyvolt-web-test-")
        cls.servers = []
        kumo = os.path.join(FIXTURES, "..", "..", "assets", "Retina", "kumo_jump.png")
        with open(kumo, "rb") as f:
            picture = f.read()
        allow = {"Access-Control-Allow-Origin": "*"}
        # Icon servers: the list and its picture (Retina name: the test's canvas is 763 high).
        good = cls.icon_server("good", allow, lambda url: (
            f"alpha {url}img/alpha-hd.png https://store.example/alpha あるふぁ 1 0\n"
            "skyvolt x y z 0 0\n").encode(), picture)
        refusing = browser.StaticServer(good[0])  # the same files, without the permission
        cls.servers.append(refusing)
        huge = cls.icon_server("huge", allow, lambda url: b"x" * (9 * 1024 * 1024), picture)
        bomb = cls.icon_server("bomb", allow, lambda url: (
            f"alpha {url}img/alpha-hd.png https://store.example/alpha あるふぁ 1 0\n").encode(),
            bomb_png(30000, 30000))
        script_link = cls.icon_server("script-link", allow, lambda url: (
            f"alpha {url}img/alpha-hd.png javascript:alert(1) あるふぁ 1 0\n").encode(), picture)
        cls.sites = {}
        for name, server in [("allowing", good[1]), ("refusing", refusing), ("huge", huge[1]),
                             ("bomb", bomb[1]), ("script-link", script_link[1])]:
            cls.sites[name] = cls.site(name, f"icon_list_url = {server.url}{LIST_PATH[1:]}")
        cls.sites["unknown-key"] = cls.site("unknown-key", "icon_lsit_url = https://x.example/")

    @classmethod
    def icon_server(cls, name, headers, list_body, picture):
        folder = os.path.join(cls.tmp, "icons-" + name)
        os.makedirs(os.path.join(folder, "icon", "txt"))
        os.makedirs(os.path.join(folder, "img"))
        server = browser.StaticServer(folder, headers)
        cls.servers.append(server)
        with open(os.path.join(folder, LIST_PATH[1:]), "wb") as f:
            f.write(list_body(server.url))
        with open(os.path.join(folder, "img", "alpha-hd.png"), "wb") as f:
            f.write(picture)
        return folder, server

    @classmethod
    def site(cls, name, setting):
        """A copy of the page with one more line in its settings block."""
        folder = os.path.join(cls.tmp, "site-" + name)
        shutil.copytree(SITE, folder)
        shutil.copy(os.path.join(FIXTURES, "runs", "stage01.txt"), folder)
        page = os.path.join(folder, "index.html")
        with open(page, encoding="utf-8") as f:
            html = f.read()
        html = html.replace("# icon_list_url", f"{setting}\n# icon_list_url", 1)
        with open(page, "w", encoding="utf-8") as f:
            f.write(html)
        # The offline copy's list of files, for the edited page (as a deploy does).
        subprocess.run([sys.executable, os.path.join(ROOT, "platform", "web", "finish_site.py"),
                        folder, "-"], check=True, capture_output=True)
        server = browser.StaticServer(folder)
        cls.servers.append(server)
        return server.url

    @classmethod
    def tearDownClass(cls):
        for s in getattr(cls, "servers", []):
            s.close()
        shutil.rmtree(getattr(cls, "tmp", ""), ignore_errors=True)

    def open(self, site="allowing", query="", viewport=(VIEW_W, VIEW_H, 1)):
        b = browser.Browser()
        self.addCleanup(b.close)
        page = b.page()
        self.addCleanup(page.close)
        page.set_viewport(*viewport, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.navigate(self.sites[site] + "index.html" + query)
        return b, page

    def reload(self, page):
        start = page.mark()
        page.call("Page.reload", ignoreCache=True)
        return start

    def test_first_visit_to_result_screen_then_reload_opens_title(self):
        b, page = self.open()
        first = page.wait_log("first frame drawn", 60)
        help_scene = page.wait_scene("HelpLayer", 5)
        self.assertEqual(help_scene["fade"], 0)
        page.wait_log("web: save stored", 10)  # the launch count is in IndexedDB
        time.sleep(0.3)

        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        # The strip's list and its picture came from a server that allows the page's origin.
        page.wait_log("IconAd: 通信終了", 10)
        page.wait_for(lambda e: e.get("type") == "http" and e["url"].endswith("alpha-hd.png"),
                      10, what="icon picture request")
        self.assertFalse(any(e.get("text") == "IconAd: 通信エラー" for e in page.events()))
        time.sleep(0.7)

        page.tap(160, 232)
        page.wait_scene("SelectLayer", 10)
        time.sleep(0.7)
        page.tap(51, 408)
        page.wait_scene("GameLayer", 10)
        time.sleep(0.7)

        mark = page.mark()
        page.touch("touchStart", 240, 60)
        time.sleep(0.3)
        page.touch("touchEnd", 240, 60)
        page.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "fire00.wav", 5, mark,
                      "the launch's fire sound")
        page.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "fm007.wav", 30, mark,
                      "the miss sound")
        page.wait_scene("ResultLayer", 10, mark)
        page.wait_for(lambda e: e.get("type") == "host" and e["method"] == "showAllJNI", 5, mark,
                      "showAllJNI")
        self.assertTrue(page.eval("!document.getElementById('banner-strip').hidden"))
        time.sleep(1.0)  # the fade is over; the result screen stands still

        shot = os.path.join(self.tmp, "browser-result.png")
        page.screenshot(shot, page.canvas_rect())
        ref = os.path.join(self.tmp, "desktop-result.png")
        data = os.path.join(self.tmp, "desktop-data")
        os.makedirs(data, exist_ok=True)
        script = os.path.join(self.tmp, "flow.txt")
        with open(script, "w") as f:
            f.write(design_flow_script(1500, ref))
        run = subprocess.run([SKYVOLT, "--headless", "--no-draw", "--frame-size", FRAME,
                              "--script", script, "--data-dir", data, "--set",
                              "icon_list_url=http://127.0.0.1:9/none"],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        diff = mean_difference(ref, shot)
        print(f"result screen: mean difference {diff:.2f} of 255 (browser vs headless desktop)")
        self.assertLess(diff, 12.0)

        start = self.reload(page)
        scene = page.wait_for(lambda e: e.get("type") == "scene", 60, start, "the first scene")
        self.assertEqual(scene["layer"], "TitleLayer")
        print(f"time to first frame: {first['text']}")

    def test_recorded_winning_run_clears_stage_1_and_the_save_survives_a_reload(self):
        b, page = self.open(query="?script=stage01.txt&stage=1")
        page.wait_scene("GameLayer", 60)
        page.wait_log("web: save stored", 10)
        mark = page.mark()
        clear = page.wait_for(
            lambda e: e.get("type") == "sound" and e["file"] == "power32.wav", 60, mark,
            "the clear sound")
        page.wait_scene("SelectLayer", 10, mark)
        # The clear is saved at the clear; IndexedDB has it once the write-through reports.
        page.wait_for(lambda e: e.get("type") == "log" and e["text"] == "web: save stored" and
                      e["frame"] >= clear["frame"], 10, mark, "the clear's save stored")
        self.assertEqual(saved_no(page, self.tmp), 2)

        # The page again, without the script: the title, with the cleared stage kept.
        start = page.mark()
        page.navigate(self.sites["allowing"] + "index.html")
        page.wait_scene("TitleLayer", 60, start)
        self.assertEqual(saved_no(page, self.tmp), 2)

    def to_title(self, site, viewport=(VIEW_W, VIEW_H, 1)):
        b, page = self.open(site, viewport=viewport)
        page.wait_scene("HelpLayer", 60)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        return page

    def test_strip_falls_back_to_its_own_tiles_when_the_list_is_refused(self):
        # A server that does not allow the page's origin, and one whose list is over the cap.
        for site in ("refusing", "huge"):
            with self.subTest(site=site):
                page = self.to_title(site)
                page.wait_log("IconAd: 通信エラー", 15)
                self.assertFalse(any(e.get("type") == "http" and "alpha" in e["url"]
                                     for e in page.events()))

    def test_a_ratio_3_phone_is_drawn_at_its_own_pixels_with_captions_as_sharp_as_headless(self):
        # A 1080 x 1920 phone: its 360 x 639 CSS pixels of game are 1080 x 1917 of its own. A
        # taller page stops at 1920 rows.
        page = self.to_title("refusing", (360, 640, 3))
        page.wait_log("IconAd: 通信エラー", 15)  # the strip's own tiles and captions
        time.sleep(1.0)
        self.assertEqual(page.eval(CANVAS_PIXELS), [1080, 1917])
        shot = os.path.join(self.tmp, "browser-title-dpr3.png")
        page.screenshot(shot, page.canvas_rect())

        ref = os.path.join(self.tmp, "desktop-title-dpr3.png")
        data = os.path.join(self.tmp, "desktop-data-1080")
        os.makedirs(data, exist_ok=True)
        script = os.path.join(self.tmp, "title-1080.txt")
        with open(script, "w") as f:
            f.write(f"5 tap 160 284\n90 screenshot {ref}\n91 quit\n")
        run = subprocess.run([SKYVOLT, "--headless", "--no-draw", "--frame-size", "1080x1917",
                              "--script", script, "--data-dir", data, "--set",
                              "icon_list_url=http://127.0.0.1:9/none"],
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stderr)
        # The captions' band under the tiles: drawn at 640 x 1136 and stretched by the browser
        # it is blurred and differs from the game's own frame at that size.
        band = (2, 1917 - 70, 1078, 1915)
        diff = least_shifted_difference(ref, shot, band)
        sharp, sharp_ref = edge_sharpness(shot, band), edge_sharpness(ref, band)
        print(f"captions at ratio 3: mean difference {diff:.2f} of 255, edge sharpness "
              f"{sharp:.1f} (headless {sharp_ref:.1f})")
        self.assertLess(diff, 6.0)
        self.assertGreater(sharp, 0.9 * sharp_ref)

        b, tall = self.open("refusing", viewport=(430, 932, 3))
        tall.wait_log("first frame drawn", 60)
        self.assertEqual(tall.eval(CANVAS_PIXELS), [1082, 1920])

    def test_icon_declaring_a_huge_picture_is_refused_and_the_game_goes_on(self):
        page = self.to_title("bomb")
        page.wait_for(lambda e: e.get("type") == "http" and e["url"].endswith("alpha-hd.png"),
                      10, what="icon picture request")
        time.sleep(1.0)
        page.tap(160, 232)
        page.wait_scene("SelectLayer", 10)

    def test_sound_starts_with_the_first_touch(self):
        b = browser.Browser(autoplay=False)
        self.addCleanup(b.close)
        page = b.page()
        self.addCleanup(page.close)
        page.set_viewport(VIEW_W, VIEW_H, 1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.navigate(self.sites["allowing"] + "index.html")
        page.wait_scene("HelpLayer", 60)
        state = "Module.SDL2.audioContext.state"
        self.assertEqual(page.eval(state), "suspended")
        page.tap(160, 284)
        deadline = time.time() + 5
        while page.eval(state) != "running" and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(page.eval(state), "running")

    def tabs(self, b):
        import json
        import urllib.request
        with urllib.request.urlopen(f"http://127.0.0.1:{b.port}/json/list") as r:
            return [t["url"] for t in json.load(r) if t.get("type") == "page"]

    def wait_tab(self, b, pred):
        deadline = time.time() + 10
        while time.time() < deadline:
            hits = [u for u in self.tabs(b) if pred(u)]
            if hits:
                return hits[0]
            time.sleep(0.1)
        self.fail(f"no such tab among {self.tabs(b)}")

    def test_pages_and_the_share_open_in_new_tabs_and_only_web_addresses_do(self):
        b, page = self.open("allowing")
        page.wait_scene("HelpLayer", 60)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        page.wait_for(lambda e: e.get("type") == "http" and e["url"].endswith("alpha-hd.png"),
                      10, what="icon picture request")
        time.sleep(0.8)
        page.tap(45, 43)  # the downloaded tile: its link as listed
        self.wait_tab(b, lambda u: u.startswith("https://store.example/alpha"))
        # The new tab hid the game's page (its frame loop stops); back to it.
        page.call("Page.bringToFront")
        time.sleep(0.5)
        page.tap(264, 153)  # share: no share sheet on this browser, so the share page
        shared = self.wait_tab(b, lambda u: u.startswith("https://share.example.com/intent"))
        self.assertIn("%23", shared)  # the hashtag, encoded

        b2, page2 = self.open("script-link")
        page2.wait_scene("HelpLayer", 60)
        time.sleep(0.3)
        page2.tap(160, 284)
        page2.wait_for(lambda e: e.get("type") == "http" and e["url"].endswith("alpha-hd.png"),
                       10, what="icon picture request")
        time.sleep(0.8)
        page2.tap(45, 43)
        page2.wait_log("host: not a web address, not opened", 10)
        self.assertEqual(len(self.tabs(b2)), 1)

    def test_share_goes_to_the_share_sheet_with_its_picture_where_there_is_one(self):
        b = browser.Browser()
        self.addCleanup(b.close)
        page = b.page()
        self.addCleanup(page.close)
        page.set_viewport(VIEW_W, VIEW_H, 1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.call("Page.addScriptToEvaluateOnNewDocument", source=(
            "navigator.canShare = () => true; navigator.share = d => { window.sharedWith = "
            "{text: d.text, files: (d.files || []).map(f => f.name)}; return Promise.resolve(); };"))
        page.navigate(self.sites["refusing"] + "index.html")
        page.wait_scene("HelpLayer", 60)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        time.sleep(0.8)
        page.tap(264, 153)
        page.wait_for(lambda e: e.get("type") == "host" and e["method"] == "btnTweete", 5)
        time.sleep(0.3)
        shared = page.eval("window.sharedWith")
        self.assertEqual(shared["files"], ["twitter_title.png"])
        self.assertTrue(shared["text"].startswith("ゲームアプリ【ポムくんのフワリン】\n"))
        self.assertTrue(shared["text"].endswith("\n#ポムくん"))
        self.assertEqual(len(self.tabs(b)), 1)  # no share page as well

    def test_a_hidden_page_is_the_background_and_a_stage_waits_paused_on_return(self):
        b, page = self.open(query="?stage=1")
        page.wait_scene("GameLayer", 60)
        time.sleep(1.0)
        self.assertFalse(any(e.get("type") == "pause" for e in page.events()))
        mark = page.mark()
        other = page.call("Target.createTarget", url="about:blank")["targetId"]
        time.sleep(0.5)
        page.call("Page.bringToFront")
        page.wait_for(lambda e: e.get("type") == "pause", 10, mark, "the pause on return")
        page.call("Target.closeTarget", targetId=other)

    def test_an_unknown_setting_stops_the_start_with_a_message(self):
        b, page = self.open("unknown-key")
        deadline = time.time() + 60
        while not any("unknown setting 'icon_lsit_url'" in line for line in page.console):
            self.assertLess(time.time(), deadline, "\n".join(page.console))
            time.sleep(0.1)
        self.assertIn("始められません", page.eval("document.getElementById('status').textContent"))
        self.assertFalse(page.eval("document.getElementById('loading').hidden"))

    def test_a_stage_the_game_does_not_have_is_refused_with_a_message(self):
        b, page = self.open(query="?stage=21")
        deadline = time.time() + 30
        # The page may still be loading: no status element yet is no message yet.
        status = lambda: page.eval(
            "(document.getElementById('status') || {}).textContent || ''")
        while "ステージ「21」はありません" not in status():
            self.assertLess(time.time(), deadline, status())
            time.sleep(0.1)
        time.sleep(2.0)  # the game's data has had time to load: it must not start
        self.assertFalse(page.eval("document.getElementById('loading').hidden"))
        self.assertFalse(any(e.get("type") == "scene" for e in page.events()))

    def test_script_names_outside_the_page_are_refused(self):
        b, page = self.open(query="?script=..%2Fsecret.txt")
        page.wait_scene("HelpLayer", 60)
        self.assertTrue(any("script name refused" in line for line in page.console))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
