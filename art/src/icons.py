"""The app's own icon, for the desktop, the web page and the phone.

Every file is drawn at its own pixel size from one description in a 100 x 100
unit frame (the part of the icon a player sees); nothing is a resized copy.
"""
import math

import numpy as np

import sprites
from kit import INK, Canvas, Linear, lighter

# The title screen's sky and hills.
SKY = [(0, (120, 196, 250, 255)), (0.72, (186, 228, 255, 255)), (1, (226, 246, 255, 255))]
HILL = (126, 206, 92, 255)
# What a shape-cutting host always shows, as a share of the picture: the circle of an
# adaptive launcher icon (66 of 108 dp) and of a maskable web icon.
ADAPTIVE_SAFE = 66 / 108
MASKABLE_SAFE = 0.8


class Frame:
    """The 100-unit frame placed at (x, y) with u pixels a unit."""

    def __init__(self, x, y, u):
        self.x, self.y, self.u = x, y, u

    @staticmethod
    def centred(n, part):
        """The frame as the centre part of an n-pixel picture."""
        u = n * part / 100
        return Frame((n - 100 * u) / 2, (n - 100 * u) / 2, u)

    def p(self, X, Y):
        return (self.x + X * self.u, self.y + Y * self.u)

    def n(self, v):
        return v * self.u


def back(c, f, bleed):
    """Sky, rays and hills; bleed extends them by that many units on every side."""
    x0, y0 = f.p(-bleed, -bleed)
    x1, y1 = f.p(100 + bleed, 100 + bleed)
    _, top = f.p(0, 0)
    _, bottom = f.p(0, 100)
    c.rrect(x0 - 1, y0 - 1, x1 + 1, y1 + 1, 0, fill=Linear((0, top), (0, bottom), SKY))
    cx, cy = f.p(50, 46)
    r = f.n(100 + 2 * bleed)
    n = 12
    for i in range(n):
        a0 = 2 * math.pi * (i + 0.25) / n
        a1 = a0 + math.pi / n
        c.poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                (cx + r * math.cos(a1), cy + r * math.sin(a1))], fill=(255, 255, 255, 255),
               alpha=0.26)
    lw = f.n(2.2)
    # Tall ellipses, so the ground under them is whole even where the launcher shows
    # more than the frame.
    hx, hy = f.p(18, 83 + 36)
    c.ellipse(hx, hy, f.n(54), f.n(36), fill=lighter(HILL, 0.2), line=INK, lw=lw)
    hx, hy = f.p(90, 87 + 36)
    c.ellipse(hx, hy, f.n(52), f.n(36), fill=HILL, line=INK, lw=lw)
    c.rrect(x0 - 1, hy, x1 + 1, y1 + 1, 0, fill=HILL)


def front(c, f, detail=True):
    """The hero rising on his jet, with a flame of each kind beside him."""
    if detail:
        x, y = f.p(21, 27)
        sprites.fire_item(c, x, y, f.n(15), 2)
        x, y = f.p(82, 64)
        sprites.fire_item(c, x, y, f.n(14), 1)
    s = f.n(1.72)
    hx, hy = f.p(50 - 18.0 * 1.72, 47 - 24.0 * 1.72)
    sprites.jet_flame(c, hx + 7.31 * s, hy + 33 * s, 22 * s, 8.2 * s)
    sprites.hero(c, "jump", hx, hy, s)


def tile(c, f, r=22, bleed=0.0):
    """The rounded tile of the desktop and launcher icon: sky and hero inside an outline."""
    x0, y0 = f.p(0, 0)
    x1, y1 = f.p(100, 100)
    k = c.k

    def shape(d, p, _k):
        d.rounded_rectangle([p(x0, y0), p(x1, y1)], radius=f.n(r) * k, fill=255)

    c.push_clip(shape)
    back(c, f, bleed)
    front(c, f, detail=f.n(100) >= 40)
    c.pop_clip()
    lw = max(1.0, f.n(2.6))
    c.rrect(x0 + lw / 2, y0 + lw / 2, x1 - lw / 2, y1 - lw / 2, f.n(r) - lw / 2, line=INK, lw=lw)


def icon(n):
    """The rounded tile with a small margin (as desktop and legacy launcher icons have)."""
    def draw(c):
        m = n * 0.04
        tile(c, Frame(m, m, (n - 2 * m) / 100))
    return (n, draw)


def favicon(n):
    """The tile filling the picture: a browser tab has no room for a margin."""
    def draw(c):
        tile(c, Frame(0, 0, n / 100), r=18)
    return (n, draw)


def full_bleed(n, safe):
    """Square and opaque, for places that cut their own shape: the content sits in the
    centre circle of diameter safe (a fraction of n), the sky runs to the edges."""
    def draw(c):
        f = Frame.centred(n, safe)
        back(c, f, bleed=(n / f.u - 100) / 2 + 1)
        front(c, f)
    return (n, draw)


def adaptive(n, layer):
    """A layer of the phone's adaptive icon, n pixels for 108 dp: the launcher shows the
    inner 72 dp and may cut it to a circle of 66 dp, so the hero keeps inside that."""
    def draw(c):
        f = Frame.centred(n, ADAPTIVE_SAFE)
        if layer == "background":
            back(c, f, bleed=(n / f.u - 100) / 2 + 1)
        else:
            front(c, f)
    return (n, draw)


ANDROID_RES = "android/app/src/main/res"
DENSITIES = (("mdpi", 1), ("hdpi", 1.5), ("xhdpi", 2), ("xxhdpi", 3), ("xxxhdpi", 4))


def outputs():
    """Path under platform/ -> (pixel size, draw function)."""
    o = {}
    for n in (48, 64, 128, 256, 512):
        o["icons/hicolor/%dx%d/apps/skyvolt.png" % (n, n)] = icon(n)
    o["web/icons/icon-192.png"] = icon(192)
    o["web/icons/icon-512.png"] = icon(512)
    o["web/icons/icon-maskable-512.png"] = full_bleed(512, MASKABLE_SAFE)
    o["web/icons/apple-touch-icon.png"] = full_bleed(180, 0.9)
    o["web/icons/favicon.png"] = favicon(32)
    for name, d in DENSITIES:
        folder = "%s/mipmap-%s/" % (ANDROID_RES, name)
        o[folder + "ic_launcher.png"] = icon(int(48 * d))
        o[folder + "ic_launcher_foreground.png"] = adaptive(int(108 * d), "foreground")
        o[folder + "ic_launcher_background.png"] = adaptive(int(108 * d), "background")
    return o


def render(n, draw):
    # Small icons get more samples a pixel so thin outlines stay smooth.
    ss = 8 if n <= 64 else 6 if n <= 192 else 4
    c = Canvas(n, n, 1, ss)
    draw(c)
    return c.image()


def check_safe_zones():
    """Fails the render when the hero or a flame leaves the circle a launcher or a browser
    may cut the icon to (a faint edge of the jet's fading tail is allowed)."""
    for what, n, safe in (("maskable web icon", 512, MASKABLE_SAFE),
                          ("adaptive launcher icon", 432, ADAPTIVE_SAFE)):
        def draw(c, n=n, safe=safe):
            front(c, Frame.centred(n, safe))
        a = np.asarray(render(n, draw), dtype=np.float32)[..., 3] / 255
        y, x = np.mgrid[0:n, 0:n] + 0.5
        outside = a[np.hypot(x - n / 2, y - n / 2) > n * safe / 2]
        if outside.max() > 0.2:
            raise SystemExit("%s: drawing outside its safe circle (alpha %.2f)" % (what, outside.max()))
