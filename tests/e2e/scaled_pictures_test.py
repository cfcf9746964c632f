#!/usr/bin/env python3
"""How the game scales its pictures (a test that also prints its figures): the start button on
the title and the hero at the start of stage 1, taken from the game's own frame at a size other
than the art's, against the same pictures resized with PIL (Lanczos, bicubic, nearest). Prints the mean difference of each over
the pictures' opaque insides; with --check, fails unless the frame is close to a good filter and
clearly further from a nearest-neighbour resize.
    scaled_pictures.py BINARY [--size 1080x1920] [--check] [--assets DIR]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from PIL import Image
except ImportError as e:  # python3-pil and python3-numpy, from scripts/setup-test
    sys.exit(f"needs python3-pil and python3-numpy: {e}")

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESIGN = (320, 568)
CONTENT_SCALE = 2  # Retina pictures: two pixels a design pixel


def play(binary, data, size, script, *args):
    path = os.path.join(data, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    subprocess.run([binary, "--headless", "--data-dir", data, "--frame-size", size,
                    "--set", "icon_list_url=http://127.0.0.1:9/list_android.txt",
                    "--script", path, *args], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def find(node, image):
    if node.get("image") == image and node.get("visible") and node.get("opacity") == 255:
        return node
    for c in node.get("children", []):
        got = find(c, image)
        if got:
            return got
    return None


def compare(frame, node, picture, size):
    """Mean differences of the frame's part under the node against the picture resized."""
    fw, fh = size
    s = min(fw / DESIGN[0], fh / DESIGN[1])
    vx, vy = (fw - DESIGN[0] * s) / 2, (fh - DESIGN[1] * s) / 2
    w, h = node["size"][0] * node["scale"][0], node["size"][1] * node["scale"][1]
    left = node["wx"] - node["anchor"][0] * w
    bottom = node["wy"] - node["anchor"][1] * h
    # Whole pixels between rounded edges, as the renderer places a scaled picture.
    fx, fy = vx + left * s, vy + (DESIGN[1] - bottom - h) * s
    x0, y0 = round(fx), round(fy)
    pw, ph = round(fx + w * s) - x0, round(fy + h * s) - y0
    pic = Image.open(picture).convert("RGBA")
    if node.get("flipX"):
        pic = pic.transpose(Image.FLIP_LEFT_RIGHT)
    out = {}
    shot = np.asarray(frame.convert("RGB"), dtype=np.float64)
    for name, f in (("lanczos", Image.LANCZOS), ("bicubic", Image.BICUBIC),
                    ("nearest", Image.NEAREST)):
        ref = np.asarray(pic.resize((pw, ph), f), dtype=np.float64)
        # Only where the picture is opaque all round: the sky below does not show there.
        a = ref[:, :, 3] >= 255
        inside = a.copy()
        inside[1:-1, 1:-1] = a[1:-1, 1:-1] & a[:-2, 1:-1] & a[2:, 1:-1] & a[1:-1, :-2] & a[1:-1, 2:]
        best = None
        for dy in range(-2, 3):  # rounding
            for dx in range(-2, 3):
                part = shot[y0 + dy:y0 + dy + ph, x0 + dx:x0 + dx + pw]
                if part.shape[:2] != (ph, pw):
                    continue
                d = np.abs(part - ref[:, :, :3])[inside].mean()
                best = d if best is None else min(best, d)
        out[name] = best
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--size", default="1080x1920")
    ap.add_argument("--check", action="store_true")
    ap.add_argument("--assets", default=os.path.join(ROOT, "assets"))
    o = ap.parse_args()
    size = tuple(int(v) for v in o.size.split("x"))
    pictures = os.path.join(o.assets, "Retina")
    failed = False
    with tempfile.TemporaryDirectory() as data:
        play(o.binary, data, o.size, "1 quit\n")  # the first launch shows the help
        cases = [("title", "title_btn_start.png", ()), ("stage 1", "player_none.png",
                                                          ("--stage", "1"))]
        for where, image, args in cases:
            shot, dump = os.path.join(data, "shot.png"), os.path.join(data, "dump.json")
            play(o.binary, data, o.size, f"40 dump {dump}\n40 screenshot {shot}\n41 quit\n", *args)
            node = find(json.load(open(dump))["root"], image)
            if not node:
                print(f"{image} is not shown on the {where}")
                failed = True
                continue
            d = compare(Image.open(shot), node, os.path.join(pictures, image), size)
            print(f"{o.size} {image:22} mean difference: lanczos {d['lanczos']:.2f}, bicubic "
                  f"{d['bicubic']:.2f}, nearest {d['nearest']:.2f} (of 255)")
            # Closer to a good filter than to point sampling, and close in itself; a
            # point-sampled frame matches the nearest resize to within 1 of 255.
            smooth = min(d["lanczos"], d["bicubic"])
            if o.check and not (smooth <= 3.0 and d["nearest"] >= 1.3 * smooth):
                print(f"  {image}: not scaled with a smooth filter")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
