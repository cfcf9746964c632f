#!/usr/bin/python3
"""Packs the shipped files that the page fetches after its first frame into one file:

    pack_rest.py ASSETS FIRST_LIST OUT [FOLDER=MOUNT ...]

every file under ASSETS but normal/ (the page only shows Retina/), hidden files and those
FIRST_LIST names (they are in the program's own data file), then every file of each FOLDER
under MOUNT (the page's fonts: FOLDER=/fonts). The pack is a 4-byte little-endian length, that
many bytes of JSON ({"files": [[PATH, SIZE], ...]}, paths as the game opens them, under /assets/
or a MOUNT), then the files' bytes in that order. platform/web/rest.js reads it."""
import json
import os
import struct
import sys


def first_files(path):
    with open(path, encoding="utf-8") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def main(assets, first_list, out, *folders):
    first = first_files(first_list)
    missing = sorted(n for n in first if not os.path.isfile(os.path.join(assets, n)))
    if missing:
        sys.exit(f"pack_rest: {first_list} names files that are not in {assets}: {missing}")
    names = []
    for folder, dirs, files in os.walk(assets):
        rel = os.path.relpath(folder, assets)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and
                         not (rel == "." and d == "normal"))
        for n in sorted(files):
            name = os.path.normpath(os.path.join(rel, n))
            if not n.startswith(".") and name not in first:
                names.append(name)
    files = [("/assets/" + n, os.path.join(assets, n)) for n in names]
    for mounted in folders:
        folder, mount = mounted.split("=", 1)
        files += [(mount + "/" + n, os.path.join(folder, n)) for n in sorted(os.listdir(folder))
                  if not n.startswith(".") and os.path.isfile(os.path.join(folder, n))]
    entries = [[name, os.path.getsize(path)] for name, path in files]
    header = json.dumps({"files": entries}, separators=(",", ":")).encode()
    tmp = out + ".tmp"
    with open(tmp, "wb") as f:
        f.write(struct.pack("<I", len(header)))
        f.write(header)
        for _, path in files:
            with open(path, "rb") as src:
                f.write(src.read())
    os.replace(tmp, out)
    print(f"pack_rest: {len(files)} files, {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
