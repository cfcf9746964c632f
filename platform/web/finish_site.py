#!/usr/bin/python3
"""Completes the web page's folder after the program is linked: copies the page's own files
and icons beside the program, writes the service worker with the list of every file of the
build and its SHA-256 (the cache name comes from that list), and a gzip copy of each file that
compresses, for servers that send precompressed files.

    finish_site.py SITE WEB_DIR

With WEB_DIR '-' nothing is copied: run so on a folder whose files changed (a test's copy,
say), it writes that build's worker."""
import gzip
import hashlib
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = ["index.html", "page.css", "page.js", "app.js", "manifest.webmanifest"]
PROGRAM = ["skyvolt.js", "skyvolt.wasm", "skyvolt.data", "skyvolt-rest.data", "picture-worker.js"]
COMPRESSIBLE = (".html", ".js", ".css", ".wasm", ".data", ".webmanifest", ".json", ".ico")


def sha256(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while chunk := f.read(1 << 16):
            h.update(chunk)
    return h.hexdigest()


def copy_if_changed(src, dest):
    if os.path.exists(dest) and sha256(src) == sha256(dest):
        return
    shutil.copyfile(src, dest)


def write_if_changed(path, data):
    """Leaves an equal file as it is, but newer: a server takes a .gz only when it is."""
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                os.utime(path)
                return
    with open(path, "wb") as f:
        f.write(data)


def main(site, web_dir):
    if web_dir != "-":
        for name in PAGE:
            copy_if_changed(os.path.join(web_dir, name), os.path.join(site, name))
        icons = os.path.join(web_dir, "icons")
        os.makedirs(os.path.join(site, "icons"), exist_ok=True)
        for name in sorted(os.listdir(icons)):
            copy_if_changed(os.path.join(icons, name), os.path.join(site, "icons", name))
    names = PAGE + PROGRAM
    names += ["icons/" + n for n in sorted(os.listdir(os.path.join(site, "icons")))
              if not n.endswith(".gz")]
    files = [[n, sha256(os.path.join(site, n))] for n in names]
    build = hashlib.sha256(json.dumps(files).encode()).hexdigest()[:16]
    with open(os.path.join(HERE, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace('"@BUILD@"', json.dumps(build)).replace('"@FILES@"', json.dumps(files))
    write_if_changed(os.path.join(site, "sw.js"), worker.encode())
    for n in names + ["sw.js"]:
        path = os.path.join(site, n)
        if n.endswith(COMPRESSIBLE):
            with open(path, "rb") as f:
                write_if_changed(path + ".gz", gzip.compress(f.read(), 9, mtime=0))
    print(f"finish_site: build {build}, {len(files)} files")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
