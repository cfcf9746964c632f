"""Renders every picture at 1x and 2x and synthesises every sound.

usage: render.py OUT_ASSETS_DIR OUT_PLATFORM_DIR [name ...]

The app's icons go under OUT_PLATFORM_DIR (the name "icons" renders only them).
"""
import os
import sys

from PIL import Image

import icons
import kit
import screens
import sounds
import sprites
import ui


def pictures():
    """name -> (design width, design height, supersample, draw function)."""
    p = {}
    for pose in ("none", "jump", "bomb"):
        p["player_" + pose] = (33, 46, 6, lambda c, pose=pose: sprites.hero(c, pose))
    p["player_fire"] = (16, 34, 6, sprites.player_fire)
    for k in (1, 2, 3, 4):
        p["game_energy_%d" % k] = (30, 30, 6, sprites.energy(k))
    p["fire"] = (32, 32, 4, sprites.particle_blob)
    p["fire_2"] = (16, 16, 6, sprites.particle_spark)
    p["waku_left"] = (32, 960, 3, sprites.waku_left)
    p["game_jimen"] = (320, 24, 4, sprites.jimen)
    p["game_goal"] = (320, 34, 4, sprites.goal)
    p["game_btn_back"] = (320, 80, 4, sprites.panel)
    p["game_btn_push"] = (150, 70, 4, sprites.push)
    p.update(ui.pictures())
    p.update(screens.pictures())
    return p


# Pictures made from another one: name -> (source, transform).
DERIVED = {
    "waku_right": ("waku_left", lambda im: im.transpose(Image.FLIP_LEFT_RIGHT)),
}


def render_picture(name, recipe, scale):
    w, h, ss, fn = recipe
    c = kit.Canvas(w, h, scale, ss)
    fn(c)
    return c.image()


def main():
    out, platform = sys.argv[1], sys.argv[2]
    only = set(sys.argv[3:])
    folders = {1: os.path.join(out, "normal"), 2: os.path.join(out, "Retina")}
    pics = pictures()
    want = lambda n: not only or n in only
    for name, recipe in sorted(pics.items()):
        if not want(name) and not any(want(d) for d, (s, _) in DERIVED.items() if s == name):
            continue
        for scale, folder in folders.items():
            im = render_picture(name, recipe, scale)
            kit.save_png(im, os.path.join(folder, name + ".png"))
            for dname, (src, tf) in DERIVED.items():
                if src == name:
                    kit.save_png(tf(im), os.path.join(folder, dname + ".png"))
    for name, (parts, recipe) in screens.SPLIT.items():
        if not want(name) and not any(want(n) for n, _ in parts):
            continue
        for scale, folder in folders.items():
            im = render_picture(name, recipe, scale)
            for pname, (top, bottom) in parts:
                kit.save_png(im.crop((0, top * scale, im.width, bottom * scale)),
                             os.path.join(folder, pname + ".png"))
    if not only or "sounds" in only:
        sounds.write_all(out)
    if not only or "icons" in only:
        for path, (n, draw) in sorted(icons.outputs().items()):
            kit.save_png(icons.render(n, draw), os.path.join(platform, path))
        icons.check_safe_zones()


if __name__ == "__main__":
    main()
