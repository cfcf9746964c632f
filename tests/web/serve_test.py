#!/usr/bin/python3
"""tools/web-serve on loopback: the types and compression a web app needs, nothing outside its
folder, and a busy port told in one line."""
import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERVE = os.path.join(ROOT, "tools", "web-serve")


class WebServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.site = os.path.join(cls.tmp.name, "site")
        os.makedirs(os.path.join(cls.site, "icons"))
        cls.wasm = b"\0asm\1\0\0\0" + bytes(range(256)) * 64
        files = {"skyvolt.wasm": cls.wasm, "skyvolt.js": b"var a = 1;\n" * 500,
                 "skyvolt.data": b"\1\2\3" * 1000, "manifest.webmanifest": b"{}",
                 "index.html": b"<!doctype html>", "icons/favicon.png": b"\x89PNG" + b"\0" * 60}
        for name, data in files.items():
            with open(os.path.join(cls.site, name), "wb") as f:
                f.write(data)
        # A precompressed copy of the script that differs from what gzip makes of it on the fly.
        with open(os.path.join(cls.site, "skyvolt.js.gz"), "wb") as f:
            f.write(gzip.compress(b"var precompressed = 1;\n"))
        with open(os.path.join(cls.tmp.name, "secret.txt"), "w") as f:
            f.write("not for the page")
        os.makedirs(os.path.join(cls.site, ".git"))
        with open(os.path.join(cls.site, ".git", "config"), "w") as f:
            f.write("hidden")
        cls.proc = subprocess.Popen([SERVE, "--port", "0", cls.site], stdout=subprocess.PIPE,
                                    text=True, env=dict(os.environ, WEB_SERVE_QUIET="1"))
        cls.port = int(cls.proc.stdout.readline().rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.proc.terminate()
        cls.proc.wait(10)
        cls.proc.stdout.close()
        cls.tmp.cleanup()

    def get(self, path, gzip_ok=True):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(c.close)
        c.request("GET", path, headers={"Accept-Encoding": "gzip, br"} if gzip_ok else {})
        r = c.getresponse()
        return r, r.read()

    def test_types_and_compression(self):
        cases = [("/skyvolt.wasm", "application/wasm", "gzip"),
                 ("/skyvolt.data", "application/octet-stream", "gzip"),
                 ("/manifest.webmanifest", "application/manifest+json", "gzip"),
                 ("/", "text/html; charset=utf-8", "gzip"),
                 ("/icons/favicon.png", "image/png", None)]
        for path, kind, encoding in cases:
            with self.subTest(path=path):
                r, body = self.get(path)
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Type"), kind)
                self.assertEqual(r.getheader("Content-Encoding"), encoding)
                self.assertEqual(int(r.getheader("Content-Length")), len(body))
        r, body = self.get("/skyvolt.wasm")
        self.assertEqual(gzip.decompress(body), self.wasm)
        r, body = self.get("/skyvolt.wasm", gzip_ok=False)
        self.assertIsNone(r.getheader("Content-Encoding"))
        self.assertEqual(body, self.wasm)
        # The build's own .gz is sent as it is, and is not itself an address.
        r, body = self.get("/skyvolt.js")
        self.assertEqual(gzip.decompress(body), b"var precompressed = 1;\n")
        self.assertEqual(self.get("/skyvolt.js.gz")[0].status, 404)

    def test_revalidation_answers_not_modified(self):
        r, _ = self.get("/skyvolt.data")
        self.assertEqual(r.getheader("Cache-Control"), "no-cache")
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        self.addCleanup(c.close)
        c.request("GET", "/skyvolt.data", headers={"If-None-Match": r.getheader("ETag")})
        self.assertEqual(c.getresponse().status, 304)

    def test_nothing_outside_the_folder(self):
        for path in ["/../secret.txt", "/%2e%2e/secret.txt", "/icons/..%2f..%2fsecret.txt",
                     "/.git/config", "/%ff", "/nothing.html"]:
            with self.subTest(path=path):
                self.assertEqual(self.get(path)[0].status, 404)

    def test_a_busy_port_is_one_line_before_anything_else(self):
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            s.listen()
            port = s.getsockname()[1]
            for extra in (["--check"], []):
                with self.subTest(extra=extra):
                    run = subprocess.run([SERVE, "--port", str(port)] + extra + [self.site],
                                         capture_output=True, text=True, timeout=20)
                    self.assertEqual(run.returncode, 1)
                    self.assertEqual(run.stdout, "")
                    self.assertEqual(run.stderr.count("\n"), 1, run.stderr)
                    self.assertIn(f"port {port} on 127.0.0.1 is in use", run.stderr)
        free = subprocess.run([SERVE, "--port", str(port), "--check", self.site],
                              capture_output=True, text=True, timeout=20)
        self.assertEqual(free.returncode, 0, free.stderr)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[1:])
