#!/usr/bin/python3
"""The web build in a real headless Chromium: first visit to a miss and the result screen by
touches, the picture against the headless desktop build's, the save across reloads, a
recorded winning run, and the title's strip with and without the icon server's permission.

    web_test.py SITE_DIR SKYVOLT_BINARY FIXTURES_DIR
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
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


def noise_png(width, height):
    """An honest picture that does not compress: reddish noise, a few MB."""
    from PIL import Image
    import io
    noise = [Image.effect_noise((width, height), 90 + 10 * i) for i in range(4)]
    bands = [noise[0].point(lambda v: 160 + v * 95 // 255), noise[1].point(lambda v: v // 4),
             noise[2].point(lambda v: v // 4), noise[3].point(lambda v: 200 + v * 55 // 255)]
    out = io.BytesIO()
    Image.merge("RGBA", bands).save(out, "PNG", compress_level=1)
    return out.getvalue()


def jpeg_bytes(mode="RGB", progressive=False, size=(96, 64)):
    from PIL import Image
    import io
    out = io.BytesIO()
    Image.new(mode, size, (200, 40, 40) if mode == "RGB" else (0, 200, 200, 0)).save(
        out, "JPEG", quality=90, progressive=progressive)
    return out.getvalue()


def jpeg_with_scans(count):
    """A progressive JPEG whose last scan is repeated until it has `count` scans."""
    data = jpeg_bytes(progressive=True)
    last = data.rfind(b"\xff\xda")
    scan = data[last:-2]
    have = data.count(b"\xff\xda")
    return data[:-2] + scan * (count - have) + b"\xff\xd9"


def gif_bytes():
    from PIL import Image
    import io
    out = io.BytesIO()
    Image.new("RGB", (16, 16), (255, 0, 0)).save(out, "GIF")
    return out.getvalue()


# 21 characters, most of them kanji the page's own font lacks: far wider than a slot.
LONG_CAPTION = "鬱陶しい鬣の麤い龘が踊る長い長い題名の話です"

# An init script: counts the workers made for pictures.
COUNT_PICTURE_WORKERS = (
    "window.pictureWorkers = 0; const PageWorker = window.Worker;"
    "window.Worker = function (url, o) {"
    "  if (String(url).includes('picture-worker')) window.pictureWorkers++;"
    "  return new PageWorker(url, o); };")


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
        # Four honest pictures that do not compress (small, to stay far inside the decoding budget
        # on a loaded machine), with captions in kanji the page's own font lacks.
        many = cls.icon_server("many", allow, lambda url: "".join(
            f"p{i} {url}img/p{i}-hd.png https://store.example/p{i} {title} 0 10\n"
            for i, title in enumerate(["鬱", "鬣", "麤", LONG_CAPTION])).encode(), picture)
        big = noise_png(256, 256)
        for i in range(4):
            with open(os.path.join(many[0], "img", f"p{i}-hd.png"), "wb") as f:
                f.write(big)
        cls.big_picture_bytes = len(big)
        cls.sites["many"] = cls.site("many", f"icon_list_url = {many[1].url}{LIST_PATH[1:]}")
        with open(os.path.join(cls.site_dir("many"), "title.txt"), "w") as f:
            f.write("5 tap 160 284\n" + "".join(f"{n} dump d\n" for n in range(120, 1200, 60)))
        with open(os.path.join(cls.site_dir("allowing"), "miss.txt"), "w") as f:
            f.write("60 down 1 240 60\n80 up 1 240 60\n")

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
    def site_dir(cls, name):
        return os.path.join(cls.tmp, "site-" + name)

    @classmethod
    def site(cls, name, setting):
        """A copy of the page with one more line in its settings block."""
        folder = cls.site_dir(name)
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

    def open(self, site="allowing", query="", viewport=(VIEW_W, VIEW_H, 1), base=None):
        b = browser.Browser()
        self.addCleanup(b.close)
        page = b.page()
        self.addCleanup(page.close)
        page.set_viewport(*viewport, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        page.navigate((base or self.sites[site]) + "index.html" + query)
        return b, page

    def assert_no_file_missing(self, page, since=0):
        missing = [e["text"] for e in page.events(since) if e.get("type") == "log" and
                   ("not found" in e["text"] or "cannot load" in e["text"])]
        self.assertEqual(missing, [])

    def play_stage_1_with_its_sounds(self, page, mark):
        """From the title: start, stage 1, a launch that plays its fire sound."""
        page.tap(160, 232)
        page.wait_scene("SelectLayer", 10, mark)
        time.sleep(0.7)
        page.tap(51, 408)
        page.wait_scene("GameLayer", 10, mark)
        time.sleep(0.7)
        launch = page.mark()
        page.touch("touchStart", 240, 60)
        time.sleep(0.3)
        page.touch("touchEnd", 240, 60)
        page.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "fire00.wav", 5,
                      launch, "the launch's fire sound")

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

        # A hard reload passes the offline copy by: the returning player's title waits for its
        # files, fetched after the first frame, and opens whole.
        start = self.reload(page)
        scene = page.wait_for(lambda e: e.get("type") == "scene", 60, start, "the first scene")
        self.assertEqual(scene["layer"], "TitleLayer")
        page.wait_log("IconAd: 通信終了", 10, start)
        self.assert_no_file_missing(page, start)
        print(f"time to first frame: {first['text']}")

    def test_while_the_later_files_are_refused_then_stalled_the_help_waits_for_the_title(self):
        """The files after the help screen come once the first frame is drawn. Here the
        server refuses them once, then holds them: the help draws its picture, a tap (twice)
        keeps it with a notice, and once the files arrive one title opens, start opens the
        select screen at once and a stage plays with its sounds."""
        release = threading.Event()
        asked = []

        def gate(path):
            if not path.startswith("/skyvolt-rest.data"):
                return None
            asked.append(path)
            if len(asked) == 1:
                return 503
            release.wait(60)
            return None
        server = browser.StaticServer(self.site_dir("allowing"), gate=gate)
        self.addCleanup(server.close)
        self.addCleanup(release.set)
        _, page = self.open(base=server.url)
        page.wait_scene("HelpLayer", 60)
        page.wait_log("web: save stored", 10)
        deadline = time.time() + 10
        while len(asked) < 2:  # refused, then asked again and held
            self.assertLess(time.time(), deadline, f"the later files were asked for {asked}")
            time.sleep(0.1)
        time.sleep(0.3)

        mark = page.mark()
        page.tap(160, 284)
        time.sleep(0.5)
        page.tap(160, 284)
        time.sleep(1.5)
        self.assertEqual([e for e in page.events(mark) if e.get("type") == "scene"], [])
        self.assertEqual(page.eval("(n => n.hidden ? '' : n.textContent)"
                                   "(document.getElementById('notice'))"), "読み込み中…")

        release.set()
        page.wait_log("web: the rest of the files are here", 30, mark)
        page.wait_scene("TitleLayer", 10, mark)
        self.assertTrue(page.eval("document.getElementById('notice').hidden"))
        time.sleep(0.7)
        self.play_stage_1_with_its_sounds(page, mark)
        time.sleep(0.5)
        scenes = [e["layer"] for e in page.events(mark) if e.get("type") == "scene"]
        self.assertEqual(scenes, ["TitleLayer", "SelectLayer", "GameLayer"])
        self.assert_no_file_missing(page)
        self.assertTrue(any("HTTP 503" in line for line in page.console))

    def test_the_later_files_written_a_file_a_frame_lose_nothing(self):
        """The arrived files are written a slice a frame (here a file a frame). Taps on the
        held help before and while they are written open one title once they are all here; a
        second tab opened meanwhile waits for this one; every file is there, whole, and a stage
        plays with its sounds."""
        release = threading.Event()

        def gate(path):
            if path.startswith("/skyvolt-rest.data"):
                release.wait(60)
            return None
        server = browser.StaticServer(self.site_dir("allowing"), gate=gate)
        self.addCleanup(server.close)
        self.addCleanup(release.set)
        b, page = self.open(base=server.url)
        page.wait_scene("HelpLayer", 60)
        page.wait_log("web: save stored", 10)
        time.sleep(0.3)
        page.eval("Module.skyvoltRest.sliceMs = 0")
        mark = page.mark()
        page.tap(160, 284)
        release.set()
        deadline = time.time() + 30
        while not page.eval("Module.skyvoltRest.mounting"):
            self.assertLess(time.time(), deadline, "the files were never being written")
            time.sleep(0.02)
        page.tap(160, 284)
        self.assertFalse(page.eval("Module.skyvoltRest.here"), "written before the taps")
        # A second tab meanwhile waits for this one and fetches nothing of its own.
        second = b.new_page()
        self.addCleanup(second.close)
        second.navigate(server.url + "index.html")
        page.call("Page.bringToFront")
        page.wait_log("web: the rest of the files are here", 30, mark)
        page.wait_scene("TitleLayer", 10, mark)
        time.sleep(1.0)
        self.assertEqual([e["layer"] for e in page.events(mark) if e.get("type") == "scene"],
                         ["TitleLayer"])
        self.play_stage_1_with_its_sounds(page, mark)
        # Every file of the pack, whole, written once.
        unlike = page.eval(
            "fetch('skyvolt-rest.data').then(r => r.arrayBuffer()).then(b => {"
            " const n = new DataView(b).getUint32(0, true);"
            " const list = JSON.parse(new TextDecoder().decode(new Uint8Array(b, 4, n))).files;"
            " return [list.length, list.filter(f => Module.FS.stat(f[0]).size !== f[1])"
            "   .map(f => f[0])]; })")
        self.assertEqual(unlike[1], [])
        written = [line for line in page.console if "the rest of the files mounted" in line]
        self.assertEqual(written, [f"skyvolt: the rest of the files mounted ({unlike[0]} files)"])
        self.assert_no_file_missing(page)
        self.assertIn("別のタブで開いています",
                      second.eval("document.getElementById('status').textContent"))
        self.assertFalse(any(e.get("type") == "scene" for e in second.events()))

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
        self.assertEqual(browser.saved_no(page, self.tmp), 2)

        # The page again, without the script: the title, with the cleared stage kept.
        start = page.mark()
        page.navigate(self.sites["allowing"] + "index.html")
        page.wait_scene("TitleLayer", 60, start)
        self.assertEqual(browser.saved_no(page, self.tmp), 2)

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

    # -- The page's own faults: pictures, tabs, storage, captions, layout, console ------------

    def open_with(self, site, query="", init=None, viewport=(VIEW_W, VIEW_H), autoplay=True):
        """`open`, with a script run before the page's own and another window size."""
        b = browser.Browser(autoplay=autoplay)
        self.addCleanup(b.close)
        page = b.page()
        self.addCleanup(page.close)
        page.set_viewport(viewport[0], viewport[1], 1, mobile=True)
        page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        if init:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=init)
        page.navigate(self.sites[site] + "index.html" + query)
        return b, page

    def wait_tiles(self, page):
        """Until each of the four slots shows its (reddish) downloaded picture."""
        from PIL import ImageStat
        # Generous: the strip waits on a worker and four downloads, slow on a loaded machine.
        deadline = time.time() + 60
        # Page.navigate returns before the new document exists; on a loaded machine the first
        # look can find no canvas yet.
        while not page.eval("!!document.getElementById('canvas')"):
            self.assertLess(time.time(), deadline, "the page never showed its canvas")
            time.sleep(0.1)
        while True:
            means = [ImageStat.Stat(self.slot_crop(page, slot, 43, 40, 40, "tile.png")).mean
                     for slot in range(4)]
            if all(r > 120 and g < 90 for r, g, _ in means):
                return
            self.assertLess(time.time(), deadline, f"not every slot shows its picture: {means}")
            time.sleep(0.2)

    def slot_crop(self, page, slot, y, w, h, name):
        """A screenshot of a box centred on (the slot's x, y) in design pixels."""
        left, top, cw, ch = page.canvas_rect()
        k = cw / 320.0
        cx, cy = page.to_page(45 + 77 * slot, y)
        path = os.path.join(self.tmp, name)
        page.screenshot(path, (cx - w * k / 2, cy - h * k / 2, w * k, h * k))
        from PIL import Image
        return Image.open(path).convert("RGB")

    def test_icon_pictures_are_decoded_in_workers_within_the_desktop_limits(self):
        b, page = self.open_with("many", init=COUNT_PICTURE_WORKERS)
        page.wait_scene("HelpLayer", 60)
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        # Every tile shows its picture, shrunk to the slot, and every picture went to a worker:
        # none was decoded by the main loop.
        self.wait_tiles(page)
        self.assertEqual(page.eval("window.pictureWorkers"), 4)

        # What the desktop's decoders refuse, the page refuses too.
        with open(os.path.join(FIXTURES, "..", "..", "assets", "Retina", "kumo_jump.png"),
                  "rb") as f:
            png = f.read()
        idat = png.find(b"IDAT")
        bad_crc = png[:idat + 10] + bytes([png[idat + 10] ^ 0xff]) + png[idat + 11:]
        from PIL import Image
        import io
        wide = io.BytesIO()
        Image.new("RGBA", (300, 150), (10, 200, 10, 255)).save(wide, "PNG")
        cases = [
            ("png", png, 0, Image.open(io.BytesIO(png)).size),
            ("jpeg", jpeg_bytes(), 0, (96, 64)),
            ("progressive jpeg", jpeg_bytes(progressive=True), 0, (96, 64)),
            ("shrunk to its slot", wide.getvalue(), 114, (114, 57)),
            ("declared 30000 x 30000", bomb_png(30000, 30000), 0, None),
            ("png cut short", png[:len(png) // 2], 0, None),
            ("png with a damaged checksum", bad_crc, 0, None),
            ("jpeg cut short", jpeg_bytes()[:-2], 0, None),
            ("jpeg of 70 scans", jpeg_with_scans(70), 0, None),
            ("cmyk jpeg", jpeg_bytes("CMYK"), 0, None),
            ("gif", gif_bytes(), 0, None),
        ]
        import base64
        for n, (name, data, fit, size) in enumerate(cases):
            with self.subTest(picture=name):
                r = page.eval(
                    "(async () => { const P = Module.skyvoltPictures, id = 1000000 + %d;"
                    " const b = Uint8Array.from(atob('%s'), c => c.charCodeAt(0)).buffer;"
                    " P.post(id, b, {maxSide: 1024, maxScans: 64, fitSide: %d, budgetMs: 2000});"
                    " for (;;) { const r = P.poll(id);"
                    "   if (r.state) { P.take(id); return r; }"
                    "   await new Promise(f => setTimeout(f, 20)); } })()"
                    % (n, base64.b64encode(data).decode(), fit))
                if size is None:
                    self.assertEqual(r["state"], -1, r)
                else:
                    self.assertEqual((r["state"], r["w"], r["h"]), (1, size[0], size[1]))

    def test_one_tab_plays_at_a_time_and_hands_the_save_over_when_asked(self):
        b, first = self.open()
        first.wait_scene("HelpLayer", 60)
        first.wait_log("web: save stored", 10)
        second = b.new_page()
        self.addCleanup(second.close)
        second.set_viewport(VIEW_W, VIEW_H, 1, mobile=True)
        second.navigate(self.sites["allowing"] + "index.html?script=stage01.txt&stage=1")

        def offers_to_play(page, text):
            deadline = time.time() + 30
            while time.time() < deadline:
                if page.eval("!!document.getElementById('takeover') &&"
                             " !document.getElementById('takeover').hidden"):
                    break
                time.sleep(0.1)
            self.assertIn(text, page.eval("document.getElementById('status').textContent"))

        # The second tab says the game is open elsewhere and runs nothing until asked.
        offers_to_play(second, "別のタブで開いています")
        time.sleep(1.0)
        self.assertFalse(any(e.get("type") == "scene" for e in second.events()))
        second.eval("document.getElementById('takeover').click()")
        # The first one writes its last and stops; the second plays, and its clear is stored.
        offers_to_play(first, "別のタブで続いています")
        second.wait_scene("GameLayer", 30)
        clear = second.wait_for(lambda e: e.get("type") == "sound" and e["file"] == "power32.wav",
                                60, what="the clear sound")
        second.wait_for(lambda e: e.get("type") == "log" and e["text"] == "web: save stored" and
                        e["frame"] >= clear["frame"], 10, what="the clear's save stored")

        # Asked back, the first tab reads the second's progress; nothing goes backwards.
        first.call("Page.bringToFront")
        start = first.mark()
        first.eval("document.getElementById('takeover').click()")
        first.wait_scene("TitleLayer", 60, start)
        self.assertEqual(browser.saved_no(first, self.tmp), 2)
        offers_to_play(second, "別のタブで続いています")
        self.assertEqual(browser.saved_no(first, self.tmp), 2)

    def test_a_refused_or_unanswered_save_is_reported_and_the_next_save_stores_it(self):
        origin = self.sites["allowing"].rstrip("/")
        # The first write of the scripted run never ends: no event of its transaction ever
        # comes. (The page without the script, opened next, reads and writes as usual.)
        hang_first_write = (
            "window.hangWrites = location.search.includes('script') ? 1 : 0;"
            "const realTx = IDBDatabase.prototype.transaction;"
            "IDBDatabase.prototype.transaction = function (names, mode) {"
            "  if (mode !== 'readwrite' || window.hangWrites <= 0)"
            "    return realTx.apply(this, arguments);"
            "  window.hangWrites--; const request = {};"
            "  return {objectStore: () => ({put: () => request, delete: () => request}),"
            "          abort: () => {}}; };")
        ways = [
            ("a full quota", "QuotaExceededError", None,
             lambda page: page.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=1000),
             lambda page: page.call("Storage.overrideQuotaForOrigin", origin=origin)),
            ("no answer", "no answer from IndexedDB", hang_first_write,
             lambda page: None, lambda page: None),
        ]
        for name, why, init, refuse, allow in ways:
            with self.subTest(failure=name):
                b = browser.Browser()
                self.addCleanup(b.close)
                page = b.page()
                self.addCleanup(page.close)
                if init:
                    page.call("Page.addScriptToEvaluateOnNewDocument", source=init)
                refuse(page)
                page.navigate(self.sites["allowing"] + "index.html?script=stage01.txt&stage=1")
                page.wait_log("web: save not stored: " + why, 60)
                self.assertFalse(page.eval("document.getElementById('notice').hidden"))
                self.assertIn("保存できません",
                              page.eval("document.getElementById('notice').textContent"))
                # Room again: the clear's save is stored.
                allow(page)
                clear = page.wait_for(
                    lambda e: e.get("type") == "sound" and e["file"] == "power32.wav", 60,
                    what="the clear sound")
                page.wait_for(lambda e: e.get("type") == "log" and e["text"] == "web: save stored"
                              and e["frame"] >= clear["frame"], 30, what="the clear's save stored")
                start = page.mark()
                page.navigate(self.sites["allowing"] + "index.html")
                page.wait_scene("TitleLayer", 60, start)  # not the first visit's help screen
                self.assertEqual(browser.saved_no(page, self.tmp), 2)

    def test_without_indexeddb_the_game_plays_unsaved_and_says_so_once(self):
        b, page = self.open_with("allowing", init=(
            "delete Window.prototype.indexedDB; delete window.indexedDB;"
            "Object.defineProperty(window, 'indexedDB', {value: undefined});"))
        page.wait_scene("HelpLayer", 60)
        self.assertIsNone(page.eval("window.indexedDB"))
        time.sleep(0.3)
        page.tap(160, 284)
        page.wait_scene("TitleLayer", 10)
        self.assertIn("保存できません", page.eval("document.getElementById('notice').textContent"))
        self.assertEqual(sum("playing without a save" in line for line in page.console), 1)
        self.assertFalse(any("save not stored" in line for line in page.console))
        self.assertEqual(page.exceptions, [])

    def test_captions_in_kanji_the_page_font_lacks_are_drawn_with_the_browser_fonts(self):
        b, page = self.open_with("many", "?script=title.txt")
        self.wait_tiles(page)
        from PIL import ImageChops, ImageStat
        crops = [self.slot_crop(page, slot, 8, 24, 16, f"caption{slot}.png") for slot in range(4)]
        for slot, crop in enumerate(crops):
            self.assertGreater(ImageStat.Stat(crop.convert("L")).extrema[0][1], 200,
                               f"caption {slot} has no ink")
        # Different kanji, different pictures (a missing glyph draws the same box for all).
        for i in range(4):
            for j in range(i + 1, 4):
                diff = sum(ImageStat.Stat(ImageChops.difference(crops[i], crops[j])).mean) / 3
                self.assertGreater(diff, 3.0, f"captions {i} and {j} look alike")

        # Fitted as the desktop fits them, measured as the browser draws them: the long one
        # shrunk to the slot and cut with an ellipsis, the short ones as listed.
        def captions(dump):
            found = {}

            def walk(node):
                if node["class"] == "Label" and abs(node["y"] - 8) < 0.5:
                    found[node["text"]] = node["size"][0]
                for c in node["children"]:
                    walk(c)
            walk(dump["root"])
            return found
        import json
        deadline = time.time() + 30
        while True:
            dumps = [json.loads(e["text"][len("web: dump "):]) for e in page.events()
                     if e.get("type") == "log" and e["text"].startswith("web: dump ")]
            shown = captions(dumps[-1]) if dumps else {}
            if len(shown) == 4:
                break
            self.assertLess(time.time(), deadline, f"captions: {shown}")
            time.sleep(0.2)
        for text in ("鬱", "鬣", "麤"):
            self.assertIn(text, shown)
        long = [t for t in shown if t not in ("鬱", "鬣", "麤")][0]
        self.assertTrue(long.endswith("…") and LONG_CAPTION.startswith(long[:-1]), long)
        self.assertGreater(len(long), 3)
        self.assertLessEqual(shown[long], 77)

    def test_the_result_strip_lies_right_below_the_game_and_covers_none_of_it(self):
        b, page = self.open_with("allowing", "?script=miss.txt&stage=1", viewport=(430, 700))
        page.wait_scene("GameLayer", 60)
        self.assertAlmostEqual(page.canvas_rect()[3], 700, delta=1)  # the game fills the height
        page.wait_scene("ResultLayer", 30)
        page.wait_for(lambda e: e.get("type") == "host" and e["method"] == "showAllJNI", 5)
        strip = "(() => { const r = document.getElementById('banner-strip')" \
                ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"
        # A window the game fills the height of, and one it fills the width of.
        for width, height in ((430, 700), (412, 915)):
            with self.subTest(window=f"{width}x{height}"):
                page.set_viewport(width, height, 1, mobile=True)
                time.sleep(0.3)
                left, top, w, h = page.canvas_rect()
                s_left, s_top, s_w, s_h = page.eval(strip)
                self.assertAlmostEqual(top + h, s_top, delta=1)
                self.assertAlmostEqual(left, s_left, delta=1)
                self.assertAlmostEqual(w, s_w, delta=1)
                self.assertGreaterEqual(top, 0)
                self.assertLessEqual(s_top + s_h, height + 0.5)
                self.assertAlmostEqual(w / h, 320 / 568, delta=0.01)
                # As large as the window allows with the strip below it.
                self.assertTrue(abs(h + s_h - height) <= 1 or abs(w - width) <= 1, (w, h))

    def test_a_clean_first_load_is_quiet_and_sound_starts_with_the_first_touch(self):
        b, page = self.open_with("allowing", autoplay=False)
        page.wait_scene("HelpLayer", 60)
        page.wait_log("web: save stored", 10)
        state = "Module.SDL2.audioContext.state"
        # Sounds decode on the frames, one a frame: the output opens with the first of them.
        deadline = time.time() + 5
        while not page.eval("!!(Module.SDL2 && Module.SDL2.audioContext)") and \
                time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(page.eval(state), "suspended")
        page.tap(160, 284)
        deadline = time.time() + 5
        while page.eval(state) != "running" and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(page.eval(state), "running")
        page.wait_scene("TitleLayer", 10)
        time.sleep(0.7)
        page.tap(160, 232)
        page.wait_scene("SelectLayer", 10)
        time.sleep(0.3)
        self.assertIn(("log", "main: skyvolt starting"), page.kinds)
        self.assertEqual(sum(line == "skyvolt: sound on" for line in page.console), 1)
        noise = [k for k in page.kinds if k[0] in ("warning", "error", "assert")]
        self.assertEqual(noise + page.exceptions, [])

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
