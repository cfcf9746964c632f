"""Drawing kit: shapes described in design pixels, painted at any scale.

A Canvas paints at scale x supersample pixels per design pixel into a
premultiplied float buffer and box-filters down at the end, so the 1x and
2x pictures come from the same description instead of one being resized
from the other.
"""
import math
import os
import unicodedata

import numpy as np
from PIL import Image, ImageDraw, ImageFont

FONT_ROUND = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
FONT_BLACK = "/usr/share/fonts/opentype/mplus/Mplus1-Black.otf"

INK = (52, 38, 70, 255)  # the dark outline colour used everywhere
WHITE = (255, 255, 255, 255)

_fonts = {}


def font(path, px):
    key = (path, px)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, px)
    return _fonts[key]


def rgba(c):
    if len(c) == 3:
        c = (c[0], c[1], c[2], 255)
    return np.array(c, dtype=np.float32) / 255.0


def _opaque(fill):
    """Whether a fill covers what is under it (gradients count as covering)."""
    return fill is not None and not (isinstance(fill, tuple) and len(fill) == 4 and fill[3] < 255)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def lighter(c, t=0.4):
    return mix(c[:3], (255, 255, 255), t) + tuple(c[3:])


def darker(c, t=0.3):
    return mix(c[:3], (0, 0, 0), t) + tuple(c[3:])


class Linear:
    """Gradient along p0 -> p1 with (t, colour) stops, in design pixels."""

    def __init__(self, p0, p1, stops):
        self.p0, self.p1 = p0, p1
        self.stops = [(t, rgba(c)) for t, c in stops]

    def t(self, xs, ys):
        dx, dy = self.p1[0] - self.p0[0], self.p1[1] - self.p0[1]
        n = dx * dx + dy * dy
        return ((xs - self.p0[0]) * dx + (ys - self.p0[1]) * dy) / n

    def colours(self, xs, ys):
        return _ramp(np.clip(self.t(xs, ys), 0, 1), self.stops)


class Radial(Linear):
    def __init__(self, c, r, stops):
        self.c, self.r = c, r
        self.stops = [(t, rgba(col)) for t, col in stops]

    def t(self, xs, ys):
        return np.hypot(xs - self.c[0], ys - self.c[1]) / self.r


def vertical(y0, y1, top, bottom, mid=None):
    stops = [(0, top), (1, bottom)]
    if mid is not None:
        stops.insert(1, (0.5, mid))
    return Linear((0, y0), (0, y1), stops)


def _ramp(t, stops):
    out = np.empty(t.shape + (4,), dtype=np.float32)
    ts = np.array([s[0] for s in stops], dtype=np.float32)
    cs = np.stack([s[1] for s in stops])
    for ch in range(4):
        out[..., ch] = np.interp(t, ts, cs[:, ch])
    return out


class Canvas:
    def __init__(self, w, h, scale, ss=4):
        self.w, self.h, self.scale, self.ss = w, h, scale, ss
        self.k = scale * ss
        self.W, self.H = int(round(w * self.k)), int(round(h * self.k))
        self.buf = np.zeros((self.H, self.W, 4), dtype=np.float32)
        self.clips = []
        self.offset = (0.0, 0.0)

    # -- low level ---------------------------------------------------------
    def _mask(self, bbox, draw_fn):
        """Draws with draw_fn(ImageDraw, to_px) into an L mask covering bbox."""
        x0, y0, x1, y1 = bbox
        k = self.k
        ox, oy = self.offset
        px0 = max(0, int(math.floor((x0 + ox) * k)) - 2)
        py0 = max(0, int(math.floor((y0 + oy) * k)) - 2)
        px1 = min(self.W, int(math.ceil((x1 + ox) * k)) + 2)
        py1 = min(self.H, int(math.ceil((y1 + oy) * k)) + 2)
        if px1 <= px0 or py1 <= py0:
            return None
        m = Image.new("L", (px1 - px0, py1 - py0), 0)
        d = ImageDraw.Draw(m)

        def to_px(x, y):
            return ((x + ox) * k - px0, (y + oy) * k - py0)

        draw_fn(d, to_px, m)
        return (px0, py0, px1, py1), np.asarray(m, dtype=np.float32) / 255.0

    def paint(self, region, fill, alpha=1.0):
        if region is None or fill is None:
            return
        (px0, py0, px1, py1), m = region
        for c in self.clips:
            m = m * c[py0:py1, px0:px1]
        m = m * alpha
        if isinstance(fill, (Linear,)):
            ys, xs = np.mgrid[py0:py1, px0:px1].astype(np.float32)
            xs = (xs + 0.5) / self.k - self.offset[0]
            ys = (ys + 0.5) / self.k - self.offset[1]
            col = fill.colours(xs, ys)
        else:
            col = np.broadcast_to(rgba(fill), (py1 - py0, px1 - px0, 4))
        a = col[..., 3] * m
        src = np.empty((py1 - py0, px1 - px0, 4), dtype=np.float32)
        src[..., :3] = col[..., :3] * a[..., None]
        src[..., 3] = a
        dst = self.buf[py0:py1, px0:px1]
        dst *= (1.0 - a)[..., None]
        dst += src

    def push_clip(self, shape_fn):
        """Limits later painting to a shape drawn by shape_fn(canvas-like mask)."""
        m = Image.new("L", (self.W, self.H), 0)
        d = ImageDraw.Draw(m)
        k = self.k
        ox, oy = self.offset
        shape_fn(d, lambda x, y: ((x + ox) * k, (y + oy) * k), k)
        self.clips.append(np.asarray(m, dtype=np.float32) / 255.0)

    def pop_clip(self):
        self.clips.pop()

    # -- shapes ------------------------------------------------------------
    def ellipse(self, cx, cy, rx, ry, fill=None, line=None, lw=2.0, alpha=1.0):
        if line is not None:
            self._ellipse(cx, cy, rx + lw / 2, ry + lw / 2, line, alpha,
                          hole=None if fill is not None else (rx - lw / 2, ry - lw / 2))
            rx, ry = rx - lw / 2, ry - lw / 2
        if fill is not None and rx > 0 and ry > 0:
            self._ellipse(cx, cy, rx, ry, fill, alpha)

    def _ellipse(self, cx, cy, rx, ry, fill, alpha, hole=None):
        def fn(d, p, m):
            a, b = p(cx - rx, cy - ry), p(cx + rx, cy + ry)
            d.ellipse([a, b], fill=255)
            if hole is not None and hole[0] > 0 and hole[1] > 0:
                a, b = p(cx - hole[0], cy - hole[1]), p(cx + hole[0], cy + hole[1])
                d.ellipse([a, b], fill=0)
        self.paint(self._mask((cx - rx, cy - ry, cx + rx, cy + ry), fn), fill, alpha)

    def circle(self, cx, cy, r, fill=None, line=None, lw=2.0, alpha=1.0):
        self.ellipse(cx, cy, r, r, fill, line, lw, alpha)

    def rrect(self, x0, y0, x1, y1, r, fill=None, line=None, lw=2.0, alpha=1.0):
        if line is not None:
            h = lw / 2
            # A see-through fill must not show the outline's full shape under it.
            hole = None if _opaque(fill) else (x0 + h, y0 + h, x1 - h, y1 - h, max(0, r - h))
            self._rrect(x0 - h, y0 - h, x1 + h, y1 + h, r + h, line, alpha, hole)
            x0, y0, x1, y1, r = x0 + h, y0 + h, x1 - h, y1 - h, max(0, r - h)
        if fill is not None:
            self._rrect(x0, y0, x1, y1, r, fill, alpha)

    def _rrect(self, x0, y0, x1, y1, r, fill, alpha, hole=None):
        k = self.k

        def fn(d, p, m):
            d.rounded_rectangle([p(x0, y0), p(x1, y1)], radius=r * k, fill=255)
            if hole is not None and hole[2] > hole[0] and hole[3] > hole[1]:
                d.rounded_rectangle([p(hole[0], hole[1]), p(hole[2], hole[3])],
                                    radius=hole[4] * k, fill=0)
        self.paint(self._mask((x0, y0, x1, y1), fn), fill, alpha)

    def poly(self, pts, fill=None, line=None, lw=2.0, alpha=1.0):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs) - lw, min(ys) - lw, max(xs) + lw, max(ys) + lw)
        if fill is not None:
            def fn(d, p, m):
                d.polygon([p(*q) for q in pts], fill=255)
            self.paint(self._mask(bbox, fn), fill, alpha)
        if line is not None:
            self.stroke(list(pts) + [pts[0]], line, lw, alpha, closed=True)

    def stroke(self, pts, colour, lw=2.0, alpha=1.0, closed=False):
        k = self.k
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        bbox = (min(xs) - lw, min(ys) - lw, max(xs) + lw, max(ys) + lw)

        def fn(d, p, m):
            q = [p(*a) for a in pts]
            d.line(q, fill=255, width=max(1, int(round(lw * k))), joint="curve")
            r = lw * k / 2
            for a in ([q[0], q[-1]] if not closed else [q[0]]):
                d.ellipse([a[0] - r, a[1] - r, a[0] + r, a[1] + r], fill=255)
        self.paint(self._mask(bbox, fn), colour, alpha)

    def glow(self, cx, cy, r, colour, alpha=1.0, power=1.6):
        """A soft radial spot that fades to nothing at r."""
        c = colour[:3]
        stops = [(i / 16, c + (int(255 * (1 - i / 16) ** power),)) for i in range(17)]
        self.circle(cx, cy, r, fill=Radial((cx, cy), r, stops), alpha=alpha)

    # -- text ----------------------------------------------------------------
    def _text_style(self, size, face, lw, track, line=True):
        path = FONT_ROUND if face == "round" else FONT_BLACK
        f = font(path, max(1, int(round(size * self.k))))
        emb = size * 0.07 if face == "round" else 0.0
        if lw is None:
            lw = max(1.5, size * 0.12)
        if line is None:
            lw = 0.0
        if track is None:
            track = 0.88 if face == "round" else 1.0
        return f, emb, lw, track

    def measure(self, s, size, face="round", track=None, lw=None, line=True):
        f, emb, lw, track = self._text_style(size, face, lw, track, line)
        return _layout(f, s, size * self.k, emb * self.k, lw * self.k, track,
                       face == "round", self.k)[1] / self.k

    def fit_text(self, x, y, s, size, max_w, **kw):
        """text(), shrunk until it fits max_w design pixels."""
        face = kw.get("face", "round")
        while size > 6 and self.measure(s, size, face, kw.get("track"), kw.get("lw"),
                                        kw.get("line", True)) > max_w:
            size -= 0.5
        return self.text(x, y, s, size, **kw)

    def text(self, x, y, s, size, fill=WHITE, line=INK, lw=None, face="round",
             anchor="c", track=None, alpha=1.0, shadow=None):
        """Text centred on (x, y) (anchor c), or left/right-aligned (l/r) at y.

        The rounded face is thin, so it is fattened with a stroke of its own
        colour; the dark outline is a wider stroke under it. Voiced marks are
        drawn by us, clear of their kana, since the font's own ones sit so
        close that the fattening and the outline swallow them."""
        k = self.k
        f, emb, lw, track = self._text_style(size, face, lw, track, line)
        items, width_px = _layout(f, s, size * k, emb * k, lw * k, track, face == "round", k)
        width = width_px / k
        ref = f.getbbox("あ", anchor="ls")
        base = y - (ref[1] + ref[3]) / 2 / k
        if anchor == "c":
            x0 = x - width / 2
        elif anchor == "l":
            x0 = x
        else:
            x0 = x - width
        pad = size + lw + emb + 2
        bbox = (x0 - pad, y - pad, x0 + width + pad, y + pad)

        def layer(sw):
            swp = sw * k

            def fn(d, p, m):
                for ch, ox, mark in items:
                    o = p(x0 + ox / k, base)
                    d.text(o, ch, font=f, fill=255, anchor="ls",
                           stroke_width=int(round(swp)), stroke_fill=255)
                    if mark is not None:
                        _draw_mark(d, mark, o, swp)
            return fn

        def outline_mask():
            region = self._mask(bbox, layer(emb + lw))
            if region is not None:
                # Closed after the pockets are filled: a seam that ran into a pocket is a
                # crack on its own once the pocket is ink.
                m = _fill_holes(region[1], self.ss, (0.22 * size * self.scale) ** 2)
                region = (region[0], _close(m, 0.5 * self.k))
            return region

        if shadow is not None:
            self.offset = (self.offset[0] + shadow[0], self.offset[1] + shadow[1])
            self.paint(outline_mask(), shadow[2], alpha)
            self.offset = (self.offset[0] - shadow[0], self.offset[1] - shadow[1])
        if line is not None and lw > 0:
            self.paint(outline_mask(), line, alpha)
        self.paint(self._mask(bbox, layer(emb)), fill, alpha)
        return width

    def glyph(self, cx, cy, ch, height, squeeze=1.0, fill=WHITE, line=INK, lw=2.0,
              shadow=None, face="black"):
        """One character whose ink (not its advance box) is centred on (cx, cy), height
        design pixels tall and narrowed by squeeze. The outline is grown round the
        narrowed shape, so it keeps its width on every side."""
        k = self.k
        f = font(FONT_ROUND if face == "round" else FONT_BLACK, 400)
        probe = Image.new("L", (800, 800), 0)
        ImageDraw.Draw(probe).text((200, 600), ch, font=f, fill=255, anchor="ls")
        l, t, r, b = probe.getbbox()
        px = max(1, int(round(400 * height * k / (b - t))))
        f = font(FONT_ROUND if face == "round" else FONT_BLACK, px)
        im = Image.new("L", (px * 2, px * 2), 0)
        ImageDraw.Draw(im).text((px // 2, px * 3 // 2), ch, font=f, fill=255, anchor="ls")
        im = im.crop(im.getbbox())
        im = im.resize((max(1, int(round(im.width * squeeze))), im.height), Image.LANCZOS)
        g = np.asarray(im, dtype=np.float32) / 255.0
        sh = shadow[1] * k if shadow is not None else 0.0
        pad = int(math.ceil(lw * k + abs(sh))) + 2
        G = np.zeros((g.shape[0] + 2 * pad, g.shape[1] + 2 * pad), dtype=np.float32)
        G[pad:pad + g.shape[0], pad:pad + g.shape[1]] = g
        O = _dilate(G > 0.5, lw * k).astype(np.float32)
        H, W = G.shape
        ox, oy = self.offset
        px0 = int(round((cx + ox) * k - W / 2))
        py0 = int(round((cy + oy) * k - H / 2))

        def region(m, dy=0):
            y0, x0 = py0 + dy, px0
            y1, x1 = y0 + m.shape[0], x0 + m.shape[1]
            cy0, cx0 = max(0, y0), max(0, x0)
            cy1, cx1 = min(self.H, y1), min(self.W, x1)
            if cy1 <= cy0 or cx1 <= cx0:
                return None
            return (cx0, cy0, cx1, cy1), m[cy0 - y0:cy1 - y0, cx0 - x0:cx1 - x0]

        if shadow is not None:
            self.paint(region(O, int(round(sh))), shadow[2])
        if line is not None:
            self.paint(region(O), line)
        self.paint(region(G), fill)

    # -- output ------------------------------------------------------------
    def image(self):
        ss = self.ss
        h, w = self.H // ss, self.W // ss
        b = self.buf[: h * ss, : w * ss].reshape(h, ss, w, ss, 4).mean(axis=(1, 3))
        a = b[..., 3:4]
        rgb = np.where(a > 1e-6, b[..., :3] / np.maximum(a, 1e-6), 0)
        out = np.concatenate([rgb, a], axis=-1)
        out = np.clip(np.round(out * 255), 0, 255).astype(np.uint8)
        return Image.fromarray(out, "RGBA")


VOICED, SEMI_VOICED = "\u3099", "\u309a"


def has_marks(s):
    """Whether any character of s carries a voiced mark."""
    return any(_split_mark(ch)[1] is not None for ch in s)


def _split_mark(ch):
    d = unicodedata.normalize("NFD", ch)
    if len(d) == 2 and d[1] in (VOICED, SEMI_VOICED):
        return d[0], d[1]
    return ch, None


def _mark_shape(kind, cx, cy, S):
    """A voiced mark centred on (cx, cy), in font pixels: ("d", ticks, width) for the
    two ticks or ("h", (cx, cy), r, width) for the ring. Thin here: they are fattened
    as much as the kana's strokes when drawn."""
    if kind == VOICED:
        t = 0.05 * S
        ticks = [(cx + dx - 0.03 * S, cy - 0.07 * S, cx + dx + 0.03 * S, cy + 0.07 * S)
                 for dx in (-0.12 * S, 0.12 * S)]
        return ("d", ticks, t)
    return ("h", (cx, cy), 0.15 * S, 0.05 * S)


def _font_mark_centre(f, ch, base):
    """Where the font puts the mark of ch: the centre of what ch has beyond its base kana."""
    S = f.size
    W, H = int(S * 2), int(S * 2)
    o = (S * 0.5, S * 1.5)
    a = Image.new("L", (W, H), 0)
    ImageDraw.Draw(a).text(o, ch, font=f, fill=255, anchor="ls")
    b = Image.new("L", (W, H), 0)
    ImageDraw.Draw(b).text(o, base, font=f, fill=255, anchor="ls",
                           stroke_width=max(1, int(round(S * 0.03))), stroke_fill=255)
    extra = (np.asarray(a) > 128) & (np.asarray(b) < 128)
    # Marks sit in the top right quarter; what else differs is the kana drawn a little
    # differently under its mark.
    l, t, r, bt = f.getbbox(ch, anchor="ls")
    extra[:, :int(o[0] + l + 0.55 * (r - l))] = False
    extra[int(o[1] + t + 0.55 * (bt - t)):, :] = False
    ys, xs = np.nonzero(extra)
    if len(xs) == 0:
        l, t, r, _ = f.getbbox(ch, anchor="ls")
        return r - 0.15 * S, t + 0.1 * S
    return (xs.min() + xs.max()) / 2 - o[0], (ys.min() + ys.max()) / 2 - o[1]


def _shift(mark, dx, dy):
    if mark[0] == "d":
        return ("d", [(a + dx, b + dy, c + dx, e + dy) for a, b, c, e in mark[1]], mark[2])
    (cx, cy), r, t = mark[1], mark[2], mark[3]
    return ("h", (cx + dx, cy + dy), r, t)


def _mark_right(mark):
    if mark[0] == "d":
        return max(c for _, _, c, _ in mark[1]) + mark[2] / 2
    return mark[1][0] + mark[2] + mark[3] / 2


def _draw_mark(d, mark, o, extra, value=255):
    """Draws a mark at glyph origin o, fattened by extra pixels on every side."""
    ox, oy = o
    if mark[0] == "d":
        w = mark[2] + 2 * extra
        for x0, y0, x1, y1 in mark[1]:
            a, b = (ox + x0, oy + y0), (ox + x1, oy + y1)
            d.line([a, b], fill=value, width=max(1, int(round(w))))
            for q in (a, b):
                d.ellipse([q[0] - w / 2, q[1] - w / 2, q[0] + w / 2, q[1] + w / 2], fill=value)
        return
    (cx, cy), r, t = mark[1], mark[2], mark[3]
    outer = r + t / 2 + extra
    inner = r - t / 2 - extra
    box = [ox + cx - outer, oy + cy - outer, ox + cx + outer, oy + cy + outer]
    if inner <= 0.5:
        d.ellipse(box, fill=value)
    else:
        d.ellipse(box, outline=value, width=max(1, int(round(outer - inner))))


def _touches(f, glyphs, mark, stroke, mark_stroke):
    """Whether a mark's fill comes within the fattened glyphs (char, x offset) in font pixels."""
    S = f.size
    W, H = int(S * 4), int(S * 3)
    o = (S, 2 * S)
    g = Image.new("L", (W, H), 0)
    dg = ImageDraw.Draw(g)
    for ch, x in glyphs:
        dg.text((o[0] + x, o[1]), ch, font=f, fill=255, anchor="ls",
                stroke_width=int(round(stroke)), stroke_fill=255)
    mk = Image.new("L", (W, H), 0)
    _draw_mark(ImageDraw.Draw(mk), mark, o, mark_stroke)
    return bool((np.asarray(g, dtype=np.uint16) * np.asarray(mk) > 100 * 255).any())


def _layout(f, s, S, emb, lw, track, marks_on, k):
    """Places the characters of s: ([(char, x, mark)], width), all in font pixels
    (k of them to a design pixel)."""
    chars = [_split_mark(ch) if marks_on else (ch, None) for ch in s]
    items, x = [], 0.0
    # Clear between a mark's fill and its kana's (both fattened alike): a third of the
    # outline, enough to keep them apart, and never under 0.8 design pixels.
    gap = max(0.3 * lw, 0.04 * S, 0.8 * k)
    for i, (ch, kind) in enumerate(chars):
        adv = f.getlength(ch) * track
        mark = None
        if kind is not None:
            mark = _mark_shape(kind, *_font_mark_centre(f, s[i], ch), S)
            # Push the mark out, up or to the right, until its fill is clear of its kana;
            # take the way that spreads the text and moves the mark least.
            # A space after the kana is the gap between words, not room for its mark.
            nxt = chars[i + 1][0] if i + 1 < len(chars) else None
            if nxt is not None and not nxt.strip():
                nxt = None
            start, best = mark, None
            for ux, uy in ((0.0, -0.022), (0.012, -0.02), (0.016, -0.016), (0.022, -0.008), (0.022, 0.0)):
                n, m = 0, start
                while n < 40 and _touches(f, [(ch, 0)], m, emb + gap, emb):
                    n += 1
                    m = _shift(start, n * ux * S, n * uy * S)
                a = adv
                if nxt is not None:
                    while a < adv + S and _touches(f, [(nxt, a)], m, emb + 0.7 * gap, emb):
                        a += 0.02 * S
                else:
                    a = max(adv, _mark_right(m) + emb)
                cost = (a - adv) + 0.5 * n * math.hypot(ux, uy) * S
                if best is None or cost < best[0] - 1e-9:
                    best = (cost, a, m)
            _, adv, mark = best
        items.append((ch, x, mark))
        x += adv
    return items, x


def _dilate(a, r):
    """a (booleans) grown by a disc of radius r pixels, row by row with running sums."""
    H, W = a.shape
    out = np.zeros_like(a)
    R = int(math.floor(r))
    for dy in range(-R, R + 1):
        w = int(math.floor(math.sqrt(max(0.0, r * r - dy * dy))))
        src = np.zeros_like(a)
        if dy >= 0:
            src[dy:] = a[:H - dy]
        else:
            src[:H + dy] = a[-dy:]
        cs = np.concatenate([np.zeros((H, 1), dtype=np.int32), np.cumsum(src, axis=1, dtype=np.int32)], axis=1)
        lo = np.clip(np.arange(W) - w, 0, W)
        hi = np.clip(np.arange(W) + w + 1, 0, W)
        out |= (cs[:, hi] - cs[:, lo]) > 0
    return out


def _close(m, r):
    """m with its cracks and pinholes narrower than 2 r pixels filled (a closing: grown by r,
    then shrunk by r): where two letters' outlines meet, no sliver of what is under them
    shows through."""
    solid = m >= 0.5
    pad = int(math.ceil(r)) + 1
    big = np.pad(solid, pad)
    closed = ~_dilate(~_dilate(big, r), r)
    return np.maximum(m, closed[pad:-pad, pad:-pad].astype(np.float32))


def _fill_holes(m, ss, max_area):
    """Fills the small enclosed gaps of an outline mask, so no background shows through
    the middle of a character; works on the output pixel grid (ss x ss cells)."""
    H, W = m.shape
    h, w = -(-H // ss) + 2, -(-W // ss) + 2
    big = np.zeros((h * ss, w * ss), dtype=np.float32)
    big[ss:ss + H, ss:ss + W] = m
    solid = big.reshape(h, ss, w, ss).mean(axis=(1, 3)) >= 0.5
    img = Image.fromarray(np.where(solid, 255, 0).astype(np.uint8), "L").copy()
    ImageDraw.floodfill(img, (0, 0), 128)
    a = np.asarray(img).copy()
    fill = np.zeros_like(solid)
    while True:
        left = np.argwhere(a == 0)
        if len(left) == 0:
            break
        yy, xx = left[0]
        img = Image.fromarray(a, "L").copy()
        ImageDraw.floodfill(img, (int(xx), int(yy)), 64)
        a = np.asarray(img).copy()
        hole = a == 64
        hole[yy, xx] = True
        if hole.sum() <= max_area:
            fill |= hole
        a[hole] = 32
    if not fill.any():
        return m
    up = np.repeat(np.repeat(fill, ss, axis=0), ss, axis=1)[ss:ss + H, ss:ss + W]
    return np.maximum(m, up.astype(np.float32))


def save_png(im, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # No metadata chunks, fixed compression: identical bytes on every run.
    im.save(path, format="PNG", optimize=False, compress_level=9)


def bezier(*pts, n=24):
    """Points along a cubic (4 points) or quadratic (3 points) curve."""
    out = []
    for i in range(n + 1):
        t = i / n
        if len(pts) == 3:
            a, b, c = pts
            x = (1 - t) ** 2 * a[0] + 2 * (1 - t) * t * b[0] + t * t * c[0]
            y = (1 - t) ** 2 * a[1] + 2 * (1 - t) * t * b[1] + t * t * c[1]
        else:
            a, b, c, d = pts
            x = ((1 - t) ** 3 * a[0] + 3 * (1 - t) ** 2 * t * b[0]
                 + 3 * (1 - t) * t * t * c[0] + t ** 3 * d[0])
            y = ((1 - t) ** 3 * a[1] + 3 * (1 - t) ** 2 * t * b[1]
                 + 3 * (1 - t) * t * t * c[1] + t ** 3 * d[1])
        out.append((x, y))
    return out


def flame(cx, top, bottom, half_w, lean=0.0, sharp=1.4, n=64, up=True):
    """A teardrop flame: round belly, pointed tip (at top when up)."""
    peak = max(abs(math.sin(t) * abs(math.sin(t / 2)) ** sharp)
               for t in [i * math.pi / 200 for i in range(201)])
    hgt = bottom - top
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        u = (1 - math.cos(t)) / 2          # 0 at the tip, 1 at the belly
        x = cx + half_w * math.sin(t) * abs(math.sin(t / 2)) ** sharp / peak
        x += lean * (1 - u) ** 2
        y = top + hgt * u if up else bottom - hgt * u
        pts.append((x, y))
    return pts


def star(cx, cy, r_out, r_in, points=5, rot=-90):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + 180 * i / points)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts
