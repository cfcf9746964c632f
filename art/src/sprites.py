"""The hero, the course and the things in it."""
import math
import random

from kit import (INK, WHITE, Linear, Radial, bezier, darker, flame, lighter,
                 star, vertical)

CREAM = (255, 250, 236, 255)
CREAM_SHADE = (246, 226, 196, 255)
CHEEK = (255, 160, 170, 150)
JET = (236, 86, 70, 255)


class At:
    """Places a drawing made in a local 33x46 frame anywhere, at any size.

    fit = (x, y, f) first shrinks the drawing by f about that local point."""

    def __init__(self, c, ox=0.0, oy=0.0, s=1.0, flip=False, w=33.0, fit=(0.0, 0.0, 1.0)):
        self.c, self.ox, self.oy, self.flip, self.w = c, ox, oy, flip, w
        self.fx, self.fy, self.f = fit
        self.s = s * self.f  # sizes and line widths
        self.pos_s = s

    def p(self, x, y):
        x = self.fx + (x - self.fx) * self.f
        y = self.fy + (y - self.fy) * self.f
        if self.flip:
            x = self.w - x
        return (self.ox + x * self.pos_s, self.oy + y * self.pos_s)

    def circle(self, x, y, r, **kw):
        self.ellipse(x, y, r, r, **kw)

    def ellipse(self, x, y, rx, ry, fill=None, line=None, lw=2.0, alpha=1.0):
        X, Y = self.p(x, y)
        self.c.ellipse(X, Y, rx * self.s, ry * self.s, fill=self._f(fill),
                       line=line, lw=lw * self.s, alpha=alpha)

    def rrect(self, x0, y0, x1, y1, r, fill=None, line=None, lw=2.0, alpha=1.0):
        a, b = self.p(x0, y0), self.p(x1, y1)
        self.c.rrect(min(a[0], b[0]), a[1], max(a[0], b[0]), b[1], r * self.s,
                     fill=self._f(fill), line=line, lw=lw * self.s, alpha=alpha)

    def poly(self, pts, fill=None, line=None, lw=2.0, alpha=1.0):
        self.c.poly([self.p(*q) for q in pts], fill=self._f(fill), line=line,
                    lw=lw * self.s, alpha=alpha)

    def stroke(self, pts, colour, lw=2.0, alpha=1.0):
        self.c.stroke([self.p(*q) for q in pts], colour, lw * self.s, alpha)

    def _f(self, fill):
        # Gradients are given in local coordinates; move them with the drawing.
        if isinstance(fill, Radial):
            return Radial(self.p(*fill.c), fill.r * self.s, [])._with(fill)
        if isinstance(fill, Linear):
            g = Linear(self.p(*fill.p0), self.p(*fill.p1), [])
            g.stops = fill.stops
            return g
        return fill


def _with(self, other):
    self.stops = other.stops
    return self


Radial._with = _with


def hero(c, pose="none", ox=0.0, oy=0.0, s=1.0, flip=False):
    """The hero in a 33x46 box at (ox, oy), facing right unless flipped."""
    # Drawn a little larger than his box, then shrunk about the jet's pin so that his
    # outline stays whole inside the picture and the flame still meets the nozzle.
    a = At(c, ox, oy, s, flip, fit=(7.31, 33.0, 0.92))
    lw = 2.0
    body = Radial((14.0, 17.0), 17.0, [(0, WHITE), (0.55, CREAM), (1, CREAM_SHADE)])

    # Jet pack on his back; its nozzle ends where the flame is pinned (x 7.31, y 33).
    a.rrect(2.0, 16.5, 12.0, 32.0, 3.4, fill=vertical(17, 32, lighter(JET, 0.3), JET),
            line=INK, lw=lw)
    a.poly([(4.6, 31.0), (10.0, 31.0), (10.9, 34.4), (3.7, 34.4)],
           fill=(120, 120, 140, 255), line=INK, lw=1.6)
    a.rrect(3.0, 19.0, 4.8, 27.5, 0.9, fill=(255, 255, 255, 140))

    if pose == "jump":
        arms = [((11.0, 20.0), (6.5, 8.5)), ((27.5, 17.0), (30.5, 6.5))]
    else:
        arms = [((8.0, 27.0), (5.5, 31.5)), ((29.0, 27.0), (30.6, 31.0))]
    if pose == "jump":
        feet = [(14.0, 41.4, 3.8, 3.3), (23.5, 41.6, 3.8, 3.3)]
    else:
        # Down to the picture's clear bottom row: at rest they stand on the ground's edge.
        feet = [(13.5, 41.3, 4.6, 3.6), (23.5, 41.3, 4.6, 3.6)]
    tuft = [(15.0, 11.5, 3.6), (19.2, 8.2, 3.8), (23.5, 11.2, 3.4)]
    if pose == "bomb":
        tuft = [(13.5, 11.5, 3.0), (17.0, 7.8, 3.0), (20.8, 6.6, 2.8),
                (24.6, 8.6, 3.0), (27.0, 12.2, 2.8)]

    # Outline pass: every part's dark edge first, so parts merge into one silhouette.
    for (p0, p1) in arms:
        a.stroke([p0, p1], INK, 6.6)
    for x, y, rx, ry in feet:
        a.ellipse(x, y, rx + 1, ry + 1, fill=INK)
    for x, y, r in tuft:
        a.circle(x, y, r + 1, fill=INK)
    a.circle(18.5, 24.0, 14.5, fill=INK)

    for (p0, p1) in arms:
        a.stroke([p0, p1], CREAM_SHADE, 4.4)
    for x, y, rx, ry in feet:
        a.ellipse(x, y, rx, ry, fill=(255, 196, 150, 255))
    for x, y, r in tuft:
        a.circle(x, y, r, fill=CREAM)
    a.circle(18.5, 24.0, 13.5, fill=body)

    if pose == "bomb":
        soot = (70, 64, 76, 255)
        a.ellipse(13.0, 30.0, 4.0, 2.6, fill=soot, alpha=0.35)
        a.ellipse(27.0, 18.0, 3.4, 2.2, fill=soot, alpha=0.3)
        a.ellipse(20.0, 34.0, 3.0, 1.8, fill=soot, alpha=0.25)
        for ex in (21.0, 28.0):
            a.stroke([(ex - 2.3, 21.0), (ex + 2.3, 25.6)], INK, 1.9)
            a.stroke([(ex + 2.3, 21.0), (ex - 2.3, 25.6)], INK, 1.9)
        a.stroke(bezier((21.5, 30.5), (23.5, 28.8), (25.5, 32.2), (27.5, 30.5), n=10), INK, 1.4)
        # puff of soot drifting off his head
        for x, y, r in ((27.5, 5.0, 3.0), (30.8, 3.2, 2.2), (24.8, 2.6, 2.0)):
            a.circle(x, y, r, fill=(150, 146, 156, 255), line=(90, 86, 96, 255), lw=1.0, alpha=0.9)
        return

    a.ellipse(16.5, 29.0, 2.6, 1.6, fill=CHEEK)
    a.ellipse(31.0, 28.6, 1.6, 1.5, fill=CHEEK)
    for ex in (21.2, 28.0):
        a.ellipse(ex, 23.0, 2.5, 3.5, fill=INK)
        a.circle(ex + 0.7, 21.7, 1.05 if pose == "none" else 1.3, fill=WHITE)
        if pose == "jump":
            a.circle(ex - 0.8, 24.6, 0.55, fill=WHITE)
    if pose == "jump":
        a.ellipse(25.2, 30.6, 1.9, 1.7, fill=INK)
        a.ellipse(25.2, 31.4, 1.1, 0.8, fill=(240, 110, 120, 255))
    else:
        a.stroke(bezier((23.2, 29.6), (24.5, 31.2), (26.2, 29.6), n=8), INK, 1.3)


def jet_flame(c, cx, top, length, half_w, alpha=1.0):
    """The fire jet: widest at the nozzle, tip pointing down."""
    bottom = top + length
    outer = vertical(top, bottom, (255, 120, 40, 255), (255, 70, 40, 0))
    c.poly(flame(cx, top - half_w * 0.6, bottom, half_w, sharp=1.6, up=False),
           fill=outer, alpha=alpha)
    mid = vertical(top, bottom - length * 0.2, (255, 214, 80, 255), (255, 160, 50, 0))
    c.poly(flame(cx, top - half_w * 0.5, bottom - length * 0.22, half_w * 0.68, sharp=1.6, up=False),
           fill=mid, alpha=alpha)
    core = vertical(top, top + length * 0.5, (255, 255, 240, 255), (255, 240, 180, 0))
    c.poly(flame(cx, top - half_w * 0.4, top + length * 0.5, half_w * 0.38, sharp=1.4, up=False),
           fill=core, alpha=alpha)


def player_fire(c):
    jet_flame(c, 8.0, 4.0, 30.0, 7.6)


def fire_item(c, cx, cy, size, kind, glow_at=None):
    """A fire item centred on (cx, cy); size is the flame height. glow_at = (x, y, r)
    puts the glow there instead of round the flame (an item's picture keeps it inside)."""
    h = size
    top, bottom = cy - h * 0.55, cy + h * 0.45
    if kind == 1:
        glow, edge = (255, 150, 60), (150, 52, 22, 255)
        body = vertical(top, bottom, (255, 92, 40, 255), (255, 196, 64, 255))
        inner = vertical(top, bottom, (255, 214, 90, 255), (255, 250, 210, 255))
    elif kind == 2:
        glow, edge = (90, 180, 255), (30, 46, 120, 255)
        body = vertical(top, bottom, (70, 110, 255, 255), (140, 220, 255, 255))
        inner = vertical(top, bottom, (200, 240, 255, 255), (255, 255, 255, 255))
    else:
        glow, edge = (255, 210, 80), (160, 90, 10, 255)
        body = vertical(top, bottom, (255, 150, 30, 255), (255, 226, 90, 255))
        inner = vertical(top, bottom, (255, 240, 150, 255), (255, 255, 235, 255))
    gx, gy, gr = glow_at if glow_at is not None else (cx, cy + h * 0.05, h * 0.72)
    c.glow(gx, gy, gr, glow, alpha=0.75 if kind == 2 else 0.6)
    w = h * 0.36
    lw = max(1.4, h * 0.07)
    parts = flame_parts(cx, top, bottom, w, h)
    for pts in parts:
        c.poly(pts, fill=edge, line=edge, lw=lw * 2)
    for pts in parts:
        c.poly(pts, fill=body)
    c.poly(flame(cx, top + h * 0.38, bottom - h * 0.08, w * 0.5, lean=h * 0.03), fill=inner)
    if kind != 1:
        sparkle(c, cx + h * 0.33, top + h * 0.2, h * 0.2)
        sparkle(c, cx - h * 0.38, cy + h * 0.1, h * 0.1)


def flame_parts(cx, top, bottom, w, h):
    """A licking flame: a main tongue with two smaller ones at its sides."""
    return [flame(cx, top, bottom, w, lean=h * 0.08),
            flame(cx - w * 0.55, top + h * 0.3, bottom - h * 0.12, w * 0.5, lean=-h * 0.12),
            flame(cx + w * 0.55, top + h * 0.38, bottom - h * 0.12, w * 0.45, lean=h * 0.1)]


def sparkle(c, x, y, r, colour=WHITE):
    c.poly(star(x, y, r, r * 0.22, points=4, rot=-90), fill=colour)
    c.circle(x, y, r * 0.28, fill=colour)


def bomb(c, cx, cy, r, glow_r=None, spark_glow_r=None):
    """A round black bomb with a lit fuse; cx, cy is the centre of the ball. The glows'
    radii can be given, to keep them inside a picture."""
    c.glow(cx, cy, glow_r or r * 1.45, (255, 60, 60), alpha=0.45)
    ang = math.radians(-45)
    ux, uy = math.cos(ang), math.sin(ang)
    bx, by = cx + ux * r * 0.82, cy + uy * r * 0.82
    w, l = r * 0.42, r * 0.42
    nx, ny = -uy, ux
    cap = [(bx + nx * w, by + ny * w), (bx + nx * w + ux * l, by + ny * w + uy * l),
           (bx - nx * w + ux * l, by - ny * w + uy * l), (bx - nx * w, by - ny * w)]
    c.poly(cap, fill=(110, 110, 128, 255), line=INK, lw=r * 0.16)
    ball = Radial((cx - r * 0.35, cy - r * 0.4), r * 1.4,
                  [(0, (120, 118, 140, 255)), (0.45, (48, 46, 60, 255)), (1, (14, 12, 20, 255))])
    c.circle(cx, cy, r, fill=ball, line=INK, lw=r * 0.18)
    c.ellipse(cx - r * 0.38, cy - r * 0.4, r * 0.3, r * 0.2, fill=(255, 255, 255, 170))
    tip = (bx + ux * l * 1.0, by + uy * l * 1.0)
    fuse = bezier(tip, (tip[0] + r * 0.05, tip[1] - r * 0.5), (tip[0] + r * 0.45, tip[1] - r * 0.45), n=10)
    c.stroke(fuse, INK, r * 0.26)
    c.stroke(fuse, (222, 196, 150, 255), r * 0.12)
    sx, sy = fuse[-1]
    c.glow(sx, sy, spark_glow_r or r * 0.75, (255, 90, 40), alpha=0.9)
    c.poly(star(sx, sy, r * 0.52, r * 0.2, points=6, rot=-90), fill=(240, 40, 40, 255))
    c.poly(star(sx, sy, r * 0.3, r * 0.13, points=6, rot=-60), fill=(255, 230, 80, 255))


ITEM = 30.0  # the items' picture size
ITEM_MARGIN = 1.0  # a clear pixel round every drawing at 1x: nothing is cut flat by the box


def energy(kind):
    """The items, each with its glow, tips and spark inside the 30 x 30 picture."""
    glow = (ITEM / 2, ITEM / 2, ITEM / 2 - ITEM_MARGIN)

    def flame_item(c, h):
        # The outline stands lw (0.07 h) round the flame, which spans 0.55 h above its
        # centre and 0.45 h below: centre the outlined flame in the picture.
        lw = max(1.4, h * 0.07)
        assert h + 2 * lw + 2 * ITEM_MARGIN <= ITEM, "flame too tall for its picture"
        fire_item(c, ITEM / 2, ITEM / 2 + 0.05 * h, h, kind, glow_at=glow)

    def draw(c):
        if kind == 3:
            # The spark's glow comes nearest the edge (top right).
            bomb(c, 12.4, 18.0, 9.0, glow_r=11.6, spark_glow_r=4.4)
        else:
            flame_item(c, {1: 23, 2: 24.5, 4: 24.0}[kind])
    return draw


EMBER = (74, 26, 18)  # the dark rim of the blast: burnt red, not night blue


def particle_blob(c):
    """A ball of fire: a pale yellow core through orange and red to a dark burnt rim, so
    the blast reads on the pale sky as on the night one. The particle settings only dim
    it (grey tints), so the colours are the picture's own."""
    stops = [(0.0, (255, 246, 206, 235)), (0.25, (255, 216, 96, 240)), (0.48, (255, 142, 40, 245)),
             (0.66, (218, 64, 28, 240)), (0.8, EMBER + (200,)), (0.9, EMBER + (90,)),
             (1.0, EMBER + (0,))]
    c.circle(16, 16, 16, fill=Radial((16, 16), 16, stops))


def particle_spark(c):
    """A four-point ember: a hot yellow heart in an orange star with a burnt edge and a
    faint dark halo."""
    c.glow(8, 8, 8, EMBER, alpha=0.3, power=1.4)
    c.poly(star(8, 8, 7.2, 1.6, points=4, rot=-90), fill=(190, 60, 24, 230), line=(150, 44, 20, 200), lw=1.0)
    c.poly(star(8, 8, 6.4, 1.1, points=4, rot=-90), fill=(255, 210, 90, 255))
    c.circle(8, 8, 2.6, fill=(255, 190, 70, 255))
    c.circle(8, 8, 1.9, fill=(255, 250, 215, 255))


# -- course ----------------------------------------------------------------
WOOD = (208, 140, 82, 255)
WOOD_LIGHT = (238, 186, 120, 255)
WOOD_DARK = (150, 92, 52, 255)


def waku_left(c):
    """Left rail; only x 12..32 shows on screen, the edge at x 32 faces the course."""
    H = 960
    c.rrect(-4, -4, 32, H + 4, 0, fill=Linear((0, 0), (32, 0), [
        (0, WOOD_DARK), (0.45, WOOD), (0.8, WOOD_LIGHT), (1, WOOD)]))
    # grain: waves whose periods divide 960, so the piece tiles without a seam
    for gx, amp, n, ph in ((16.0, 0.8, 4, 0.3), (21.5, 1.0, 6, 1.7), (26.0, 0.7, 3, 2.9)):
        pts = [(gx + amp * math.sin(2 * math.pi * n * y / H + ph), y) for y in range(-8, H + 9, 4)]
        c.stroke(pts, WOOD_DARK, 0.9, alpha=0.45)
    c.rrect(28.5, -4, 30.5, H + 4, 0, fill=(255, 230, 170, 200))
    c.rrect(30.5, -4, 33.0, H + 4, 0, fill=INK)
    for k in range(8):
        y = 60 + 120 * k
        c.rrect(13.0, y - 7, 29.0, y + 7, 3, fill=vertical(y - 7, y + 7, (206, 214, 228, 255),
                                                           (136, 146, 168, 255)), line=INK, lw=1.6)
        for rx in (17.0, 25.0):
            c.circle(rx, y, 1.7, fill=(250, 250, 255, 255), line=(70, 74, 96, 255), lw=0.9)


def jimen(c):
    """Ground strip, 320 x 24. The ground body's top is 15 above the bottom, but the hero's
    picture rests 2 above that (his picture is centred 5 above his body): the drawn edge is
    18 above the bottom (y 6), so his feet stand on it."""
    top = 6.0
    rnd = random.Random(7)
    c.rrect(-2, top, 322, 26, 0, fill=vertical(top, 24, (150, 104, 66, 255), (112, 74, 48, 255)))
    for _ in range(26):
        x, y = rnd.uniform(4, 316), rnd.uniform(top + 7, 22)
        c.ellipse(x, y, rnd.uniform(1.2, 2.4), rnd.uniform(0.8, 1.4), fill=(92, 60, 40, 255), alpha=0.7)
    # grass band with a scalloped lower edge
    scallop = [(-2, top)]
    for i in range(0, 41):
        x = i * 8.0
        scallop += [(x, top + 5.0), (x + 4, top + 7.0)]
    scallop += [(322, top + 5.0), (322, top)]
    c.poly(scallop, fill=vertical(top, top + 7, (140, 214, 84, 255), (96, 176, 62, 255)))
    c.rrect(-2, top + 0.9, 322, top + 2.2, 0, fill=(196, 240, 140, 255))
    for i in range(18):
        x = 8 + i * 17.7 + rnd.uniform(-4, 4)
        h = rnd.uniform(3, 5.2)
        blade = [(x - 3, top + 0.5), (x - 1.2, top - h), (x, top - h * 0.4),
                 (x + 1.4, top - h * 0.9), (x + 3, top + 0.5)]
        c.poly(blade, fill=(120, 200, 76, 255), line=(58, 118, 50, 255), lw=0.8)
    c.rrect(-2, top - 0.6, 322, top + 0.6, 0, fill=INK)
    for i in range(7):
        x = 24 + i * 45 + rnd.uniform(-6, 6)
        col = [(255, 255, 255, 255), (255, 214, 90, 255), (255, 170, 200, 255)][i % 3]
        c.stroke([(x, top), (x, top - 3.2)], (70, 140, 60, 255), 1.0)
        for k in range(5):
            a = 2 * math.pi * k / 5
            c.circle(x + 1.2 * math.cos(a), top - 3.8 + 1.2 * math.sin(a), 1.0, fill=col)
        c.circle(x, top - 3.8, 0.7, fill=(250, 170, 40, 255))


def goal(c):
    """Finish line, 320 x 34; the picture's bottom edge is the goal height."""
    y0, y1 = 22.0, 33.0
    c.rrect(-2, y0, 322, y1, 0, fill=WHITE)
    sq = 5.5
    for i in range(60):
        for j in range(2):
            if (i + j) % 2 == 0:
                c.rrect(i * sq, y0 + j * sq, (i + 1) * sq, y0 + (j + 1) * sq, 0, fill=(40, 36, 56, 255))
    c.rrect(-2, y0 - 1, 322, y0 + 0.6, 0, fill=INK)
    c.rrect(-2, y1 - 0.6, 322, y1 + 1, 0, fill=INK)
    # pennant string above the line
    for i in range(16):
        x = 22 + i * 18.5
        col = [(255, 92, 92, 255), (255, 208, 64, 255), (90, 190, 255, 255), (120, 210, 100, 255)][i % 4]
        c.poly([(x - 6, 12.5), (x + 6, 12.5), (x, 20.5)], fill=col, line=INK, lw=1.0)
    c.stroke([(0, 12.2), (320, 12.2)], INK, 1.0)
    c.rrect(118, 1.5, 202, 21.5, 8, fill=vertical(1, 21, (255, 120, 110, 255), (228, 60, 70, 255)),
            line=INK, lw=2)
    c.text(160, 11.5, "ゴール", 13, fill=WHITE, lw=2.2)


def panel(c):
    """Control panel under the play area: a left and a right steering pad."""
    c.rrect(-4, 0, 324, 84, 0, fill=vertical(0, 80, (92, 80, 140, 255), (52, 44, 86, 255)))
    c.rrect(-4, -1, 324, 1.5, 0, fill=INK)
    c.rrect(-4, 1.5, 324, 3.5, 0, fill=(160, 150, 210, 255))
    for cx, d in ((84.0, -1), (235.05, 1)):
        x0, x1 = cx - 72, cx + 72
        c.rrect(x0, 10, x1, 76, 15, fill=(30, 24, 52, 255))
        c.rrect(x0, 8, x1, 72, 15, fill=vertical(8, 72, (150, 214, 255, 255), (80, 150, 232, 255)),
                line=INK, lw=2)
        c.rrect(x0 + 8, 12, x1 - 8, 24, 6, fill=(255, 255, 255, 70))
        ax = cx + d * 4
        arrow = [(ax + d * 16, 40), (ax - d * 10, 24), (ax - d * 10, 56)]
        c.poly(arrow, fill=WHITE, line=INK, lw=2.4)
    c.stroke([(160, 10), (160, 74)], (30, 24, 52, 255), 2)


def push(c):
    """The left pad held down, laid exactly over it (the right one is this mirrored).

    The picture's (0, 0) is the panel's (9, 7): it hides the raised pad and its drop
    shadow under a dark well and draws the face sunk 3 down into it, darker and lit
    from below, with the arrow still bright."""
    dx, dy, sink = -9.0, -7.0, 3.0
    cx = 84.0 + dx
    x0, x1 = cx - 72, cx + 72
    c.rrect(x0 - 1, 7 + dy, x1 + 1, 77 + dy, 16, fill=(30, 24, 52, 255))
    top, bottom = 8 + dy + sink, 72 + dy + sink
    c.rrect(x0, top, x1, bottom, 15, fill=vertical(top, bottom, (52, 104, 186, 255), (96, 164, 240, 255)),
            line=INK, lw=2)
    # inner shadow under the top edge, the pad's own rim pressed below the panel
    c.push_clip(lambda d, p, k: d.rounded_rectangle([p(x0 + 1, top + 1), p(x1 - 1, bottom - 1)],
                                                     radius=14 * k, fill=255))
    c.rrect(x0 - 2, top - 4, x1 + 2, top + 7, 14, fill=(16, 20, 60, 110))
    c.rrect(x0 - 2, top - 4, x1 + 2, top + 3.5, 14, fill=(16, 20, 60, 90))
    c.pop_clip()
    ax = cx - 4
    mid = 40 + dy + sink
    arrow = [(ax - 16, mid), (ax + 10, mid - 16), (ax + 10, mid + 16)]
    c.poly(arrow, fill=(236, 244, 255, 255), line=INK, lw=2.4)


def sky(c, H=1998):
    """Both background pieces as one tall picture, split at 999 afterwards."""
    def at(Y):
        return H - Y
    stops = [(0, (154, 218, 252, 255)), (420, (120, 188, 246, 255)), (820, (150, 170, 236, 255)),
             (1060, (236, 170, 196, 255)), (1220, (180, 118, 178, 255)), (1450, (82, 64, 140, 255)),
             (1700, (34, 34, 92, 255)), (1998, (14, 16, 48, 255))]
    c.rrect(-2, -2, 322, H + 2, 0, fill=Linear((0, H), (0, 0), [(y / H, col) for y, col in stops]))
    rnd = random.Random(1998)
    # stars, thicker and brighter the higher they are
    for _ in range(420):
        Y = 880 + (H - 880) * (1 - rnd.random() ** 1.7)
        x = rnd.uniform(0, 320)
        t = (Y - 880) / (H - 880)
        r = rnd.uniform(0.35, 0.8) + 0.4 * t * rnd.random()
        c.circle(x, at(Y), r, fill=(255, 255, 240, 255), alpha=min(1.0, 0.25 + t))
    for _ in range(26):
        Y = rnd.uniform(1250, H - 6)
        x = rnd.uniform(8, 312)
        r = rnd.uniform(2.5, 4.5)
        c.glow(x, at(Y), r * 2, (255, 250, 220), alpha=0.35)
        sparkle(c, x, at(Y), r, colour=(255, 252, 225, 255))
    # a crescent moon near the top
    c.glow(236, at(1860), 34, (255, 240, 190), alpha=0.35)
    c.circle(236, at(1860), 15, fill=(255, 240, 180, 255))
    c.circle(243, at(1866), 13.5, fill=(20, 22, 60, 255))
    # soft clouds low down
    for Y, x, s in ((140, 60, 1.0), (300, 250, 1.2), (480, 110, 0.9), (650, 230, 1.0),
                    (820, 40, 0.8), (960, 280, 0.7)):
        cloud(c, x, at(Y), s)
    # distant hills at the very bottom
    for cx, r, col in ((40, 70, (150, 206, 200, 255)), (200, 90, (140, 200, 196, 255)),
                       (330, 70, (150, 206, 200, 255))):
        c.ellipse(cx, at(0) + r * 0.55, r, r * 0.75, fill=col)


def cloud(c, x, y, s, alpha=0.9):
    puffs = [(-22, 4, 11), (-9, -4, 15), (8, -7, 17), (24, 1, 12), (0, 5, 13)]
    for dx, dy, r in puffs:
        c.circle(x + dx * s, y + dy * s + 2.5 * s, r * s, fill=(190, 214, 240, 255), alpha=alpha)
    for dx, dy, r in puffs:
        c.circle(x + dx * s, y + dy * s, r * s, fill=(255, 255, 255, 255), alpha=alpha)
