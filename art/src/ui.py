"""Buttons, banners, dialogs and the promotion strip."""
import math

from kit import INK, WHITE, Linear, Radial, darker, has_marks, lighter, mix, star, vertical
import sprites

ORANGE = (255, 150, 40, 255)
GREEN = (96, 200, 90, 255)
BLUE = (70, 160, 240, 255)
PINK = (250, 110, 160, 255)
RED = (240, 80, 80, 255)
PURPLE = (150, 110, 220, 255)
GREY = (150, 150, 170, 255)
PAPER = (255, 250, 236, 255)


def button_face(c, x0, y0, x1, y1, colour, r=None, depth=3.5):
    """A chunky rounded button: outline, darker base, glossy top."""
    if r is None:
        r = min(14.0, (y1 - y0) / 2)
    c.rrect(x0, y0 + depth, x1, y1, r, fill=INK)
    c.rrect(x0 + 1.5, y0 + depth, x1 - 1.5, y1 - 1.5, r - 1, fill=darker(colour, 0.25))
    c.rrect(x0, y0, x1, y1 - depth, r, fill=vertical(y0, y1 - depth, lighter(colour, 0.35), colour),
            line=INK, lw=2.2)
    c.rrect(x0 + r * 0.6, y0 + 3.2, x1 - r * 0.6, y0 + (y1 - y0) * 0.32, (y1 - y0) * 0.12,
            fill=(255, 255, 255, 90))


def label_outline(c, size):
    """The outline of a button's label: at 1x (small phones) a thick one fills the counters
    of small kana and the label turns to a blob, so it is thinner there."""
    return size * (0.16 if c.scale >= 2 else 0.1)


def button(w, h, label, colour, size, depth=3.5):
    def draw(c):
        button_face(c, 1.2, 1.2, w - 1.2, h - 1.2, colour, depth=depth)
        c.fit_text(w / 2, (h - depth) / 2 + 0.6, label, size, w - 18, lw=label_outline(c, size))
    return (w, h, 4, draw)


def stage_button(colour, newest=False):
    def draw(c):
        button_face(c, 1.2, 1.2, 56.8, 56.8, colour, r=13, depth=4)
        if newest:
            c.poly(star(47, 10.5, 6.5, 2.9), fill=(255, 226, 70, 255), line=INK, lw=1.3)
    return (58, 58, 4, draw)


def key_button(c):
    button_face(c, 1.2, 1.2, 56.8, 56.8, (176, 176, 196, 255), r=13, depth=4)
    # padlock
    c.rrect(20.5, 12, 37.5, 34, 8.5, line=INK, lw=6.0)
    c.rrect(20.5, 12, 37.5, 34, 8.5, line=(214, 214, 226, 255), lw=2.6)
    c.rrect(15, 25, 43, 46, 5, fill=vertical(25, 46, (255, 214, 90, 255), (232, 160, 40, 255)),
            line=INK, lw=2)
    c.circle(29, 33.5, 3, fill=INK)
    c.rrect(27.8, 34, 30.2, 41, 1, fill=INK)


def digits(c):
    """Digits 0-9 in 25 x 40 cells, each centred on its ink so that "1" sits mid-cell.

    Narrowed to fill the cell's height: with the outline and shadow the widest one
    ("4") spans x 1.3..23.7 of its cell, so neighbours never bleed in."""
    for i in range(10):
        c.glyph(12.5 + 25 * i, 19.6, str(i), 28.5, squeeze=0.68, fill=WHITE, lw=2.9,
                shadow=(0, 1.5, INK))


def pause_stop(c):
    c.circle(22, 23.5, 19.5, fill=INK)
    c.circle(22, 21, 19.5, fill=vertical(2, 40, (255, 255, 255, 255), (220, 226, 246, 255)),
             line=INK, lw=2.2)
    for x in (15.5, 24.5):
        c.rrect(x, 12.5, x + 4.5, 29.5, 1.8, fill=(90, 96, 160, 255))


def dialog_panel(c, x0, y0, x1, y1, header=None):
    c.rrect(x0, y0 + 4, x1, y1, 18, fill=(30, 24, 50, 110))
    c.rrect(x0, y0, x1, y1 - 4, 18, fill=vertical(y0, y1, PAPER, (252, 236, 206, 255)),
            line=INK, lw=2.6)
    c.rrect(x0 + 6, y0 + 6, x1 - 6, y1 - 10, 13, line=(244, 206, 150, 255), lw=1.4)
    if header:
        hx = (x0 + x1) / 2
        c.rrect(hx - 56, y0 - 10, hx + 56, y0 + 12, 11, fill=vertical(y0 - 10, y0 + 12, (255, 150, 170, 255), PINK),
                line=INK, lw=2)
        c.text(hx, y0 + 1, header, 13, lw=2.2)


def pause_base(c):
    """Dialog 244 x 150; its two answers are laid out around (122, 48) from the bottom."""
    dialog_panel(c, 2, 12, 242, 148, header="ポーズ")
    c.fit_text(122, 56, "ゲームを やめますか？", 17.5, 210, fill=(80, 60, 90, 255), line=None, lw=0)


def banner(w, h, label, size, top, bottom, stars=True):
    def draw(c):
        if stars:
            for x, y, r in ((14, 20, 8), (w - 16, 18, 9), (20, h - 13, 5.5), (w - 26, h - 12, 6)):
                c.poly(star(x, y, r, r * 0.45), fill=(255, 230, 90, 255), line=INK, lw=1.4)
        # A little below the middle when voiced marks stand up above the letters.
        y = h / 2 + (3 if has_marks(label) else 0)
        grad = vertical(y - size / 2, y + size / 2, top, bottom)
        c.fit_text(w / 2, y, label, size, w - 24, fill=grad, lw=size * 0.14,
                   shadow=(0, size * 0.08, INK))
    return (w, h, 4, draw)


def banner_plain(w, h, label, size, top, bottom):
    return banner(w, h, label, size, top, bottom, stars=False)


def clear_msg(c):
    w, h = 290, 84
    # ribbon tails, then the ribbon; the tails' outline ends 1.5 inside the picture
    for side in (-1, 1):
        x = w / 2 + side * 124
        c.poly([(x, 36), (x + side * 18.5, 36), (x + side * 10, 52), (x + side * 18.5, 68), (x, 68)],
               fill=(200, 50, 80, 255), line=INK, lw=2)
    c.rrect(22, 28, w - 22, 76, 10, fill=vertical(28, 76, (255, 120, 140, 255), (230, 60, 90, 255)),
            line=INK, lw=2.4)
    for x, y, r in ((30, 14, 8), (w - 30, 12, 9), (w / 2, 9, 6.5), (80, 10, 4.5), (w - 84, 9, 5)):
        c.poly(star(x, y, r, r * 0.45), fill=(255, 226, 70, 255), line=INK, lw=1.3)
    c.fit_text(w / 2, 55, "ゲームクリア！！", 29, w - 64,
               fill=vertical(38, 66, (255, 255, 255, 255), (255, 236, 150, 255)), lw=4.0)


def modal_back(c):
    """Full-screen dimmer with the review card; answers sit at the screen's (160, 269)."""
    c.rrect(-2, -2, 322, 570, 0, fill=(16, 12, 34, 150))
    y0, y1 = 568 - 404, 568 - 232
    dialog_panel(c, 22, y0, 298, y1, header="おねがい")
    for i, x in enumerate((120, 140, 160, 180, 200)):
        c.poly(star(x, y0 + 30, 8, 3.6), fill=(255, 210, 60, 255), line=INK, lw=1.3)
    c.fit_text(160, y0 + 58, "ポムくんのフワリンを ストアで", 15, 240,
               fill=(80, 60, 90, 255), line=None, lw=0)
    c.fit_text(160, y0 + 80, "ひょうか してくれるかな？", 15, 240,
               fill=(80, 60, 90, 255), line=None, lw=0)


def icon_back(c):
    """Promotion strip, 320 x 82: four wells at x 45 + 77n, captions at y 8 from the bottom."""
    c.rrect(0, 2, 320, 90, 14, fill=vertical(0, 82, (60, 54, 110, 235), (34, 30, 70, 245)),
            line=INK, lw=2)
    c.rrect(14, 4.5, 306, 6, 1, fill=(255, 255, 255, 60))
    for n in range(4):
        x = 45 + 77 * n
        c.rrect(x - 32, 82 - 43 - 32, x + 32, 82 - 43 + 32, 15, fill=(255, 255, 255, 36))


def icon_new(c):
    c.poly(star(17, 10, 17, 12.5, points=12, rot=0), fill=(255, 70, 80, 255), line=INK, lw=1.4)
    c.text(17, 10.3, "NEW", 9.5, face="black", lw=1.6)


# -- four promotion icons of other games -----------------------------------
def _icon_frame(c, top, bottom):
    """The icon's rounded tile; what is drawn until _icon_edge stays inside it."""
    c.rrect(1, 1, 56, 56, 12, fill=vertical(1, 56, top, bottom))
    c.push_clip(lambda d, p, k: d.rounded_rectangle([p(1, 1), p(56, 56)], radius=12 * k, fill=255))


def _icon_edge(c):
    c.pop_clip()
    c.rrect(1, 1, 56, 56, 12, line=INK, lw=2.2)


def hoshi_catch(c):
    _icon_frame(c, (26, 30, 90, 255), (80, 60, 150, 255))
    for x, y in ((10, 10), (44, 8), (48, 24), (8, 30), (30, 6)):
        c.circle(x, y, 0.9, fill=WHITE)
    c.poly([(23, 14), (36, 24), (31, 28)], fill=(255, 240, 170, 90))
    c.poly(star(24, 17, 10, 4.5, rot=-70), fill=(255, 222, 70, 255), line=INK, lw=1.6)
    c.circle(21.5, 17, 1.1, fill=INK)
    c.circle(26.5, 17.5, 1.1, fill=INK)
    # a basket waiting below
    c.poly([(15, 38), (43, 38), (39, 51), (19, 51)], fill=(210, 140, 70, 255), line=INK, lw=1.8)
    for x in (22, 29, 36):
        c.stroke([(x, 39), (x - 0.5, 50)], (150, 90, 40, 255), 1.2)
    c.stroke([(16, 43.5), (42, 43.5)], (150, 90, 40, 255), 1.2)
    _icon_edge(c)


def kumo_jump(c):
    _icon_frame(c, (110, 200, 255, 255), (190, 235, 255, 255))
    sprites.cloud(c, 16, 48, 0.45, alpha=1.0)
    sprites.cloud(c, 44, 30, 0.4, alpha=1.0)
    c.stroke([(18, 40), (24, 24), (34, 18)], WHITE, 1.5, alpha=0.8)
    c.circle(31, 16, 8, fill=(255, 170, 190, 255), line=INK, lw=1.8)
    c.circle(33.5, 15, 1.2, fill=INK)
    c.circle(28.5, 15, 1.2, fill=INK)
    c.ellipse(31, 19, 1.5, 1.0, fill=INK)
    c.stroke([(24.5, 11), (21, 7)], INK, 1.6)
    c.stroke([(37.5, 11), (41, 7)], INK, 1.6)
    _icon_edge(c)


def sakana_swim(c):
    _icon_frame(c, (70, 190, 230, 255), (30, 100, 190, 255))
    c.stroke([(1, 15)] + [(1 + i * 5, 15 + 2 * math.sin(i)) for i in range(12)], (255, 255, 255, 255), 1.2, alpha=0.5)
    c.poly([(40, 31), (52, 22), (51, 40)], fill=(255, 130, 60, 255), line=INK, lw=1.8)
    c.ellipse(28, 31, 15, 10.5, fill=vertical(20, 42, (255, 190, 90, 255), (255, 120, 50, 255)),
              line=INK, lw=1.8)
    c.stroke([(31, 22), (30, 40)], (230, 90, 40, 255), 1.2)
    c.circle(20, 29, 2.6, fill=WHITE, line=INK, lw=1.0)
    c.circle(19.5, 29, 1.2, fill=INK)
    for x, y, r in ((12, 16, 2.6), (16, 9, 1.8), (9, 44, 1.6)):
        c.circle(x, y, r, line=WHITE, lw=1.0)
    _icon_edge(c)


def yuki_run(c):
    _icon_frame(c, (170, 210, 255, 255), (230, 244, 255, 255))
    c.ellipse(20, 62, 40, 20, fill=WHITE)
    c.ellipse(50, 64, 26, 18, fill=(236, 244, 255, 255))
    for x, y in ((9, 10), (46, 9), (14, 27), (50, 30), (32, 6)):
        c.poly(star(x, y, 2.6, 0.8, points=6), fill=WHITE)
    # a round runner with a scarf, leaning forward
    c.ellipse(27, 39, 9, 7, fill=WHITE, line=INK, lw=1.8)
    c.circle(30, 24, 8.5, fill=WHITE, line=INK, lw=1.8)
    c.poly([(21, 30), (38, 29), (37, 32.5), (22, 33.5)], fill=(235, 60, 70, 255), line=INK, lw=1.2)
    c.poly([(22, 31), (12, 29), (13, 34), (22, 34)], fill=(235, 60, 70, 255), line=INK, lw=1.2)
    c.circle(33, 23, 1.2, fill=INK)
    c.circle(28, 23, 1.2, fill=INK)
    c.poly([(31, 25.5), (36.5, 26.5), (31, 27.5)], fill=(255, 150, 50, 255))
    c.rrect(23, 13.5, 37, 17.5, 2, fill=(60, 120, 220, 255), line=INK, lw=1.2)
    c.stroke([(4, 44), (11, 44)], WHITE, 1.4)
    c.stroke([(2, 38), (9, 38)], WHITE, 1.4)
    _icon_edge(c)


def pictures():
    p = {
        "title_btn_start": button(200, 58, "スタート", ORANGE, 27, depth=4.5),
        "title_btn_help": button(98, 44, "あそびかた", GREEN, 14.5),
        "title_btn_other": button(98, 44, "ほかのゲーム", BLUE, 14.5),
        "title_btn_tweete": button(98, 44, "シェア", PINK, 15),
        "select_btn_blue": stage_button(BLUE),
        "select_btn_red": stage_button(RED, newest=True),
        "select_btn_key": (58, 58, 4, key_button),
        "number_25_40": (250, 40, 4, digits),
        "btn_back": button(140, 46, "もどる", PURPLE, 18),
        "result_btn_yes": button(124, 52, "はい", ORANGE, 21, depth=4),
        "result_btn_no": button(124, 52, "いいえ", BLUE, 21, depth=4),
        "clear_btn_title": button(124, 48, "タイトルへ", ORANGE, 17),
        "clear_btn_twitter": button(124, 48, "シェア", PINK, 18),
        "clear_msg": (290, 84, 4, clear_msg),
        "pause_btn_stop": (44, 44, 6, pause_stop),
        "pause_base": (244, 150, 4, pause_base),
        "pause_btn_no": button(96, 42, "いいえ", BLUE, 17),
        "pause_btn_yes": button(96, 42, "はい", ORANGE, 17),
        "moji_goal": banner(240, 84, "ゴール！", 47, (255, 250, 160, 255), (255, 170, 40, 255)),
        "moji_miss": banner_plain(200, 84, "ミス…", 48, (220, 236, 255, 255), (110, 150, 230, 255)),
        "mModalBack": (320, 568, 2, modal_back),
        "mBtnNo": button(110, 42, "いいえ", BLUE, 17),
        "mBtnYes": button(110, 42, "はい", ORANGE, 17),
        "icon_back": (320, 82, 3, icon_back),
        "icon_new": (34, 20, 6, icon_new),
        "hoshi_catch": (57, 57, 5, hoshi_catch),
        "kumo_jump": (57, 57, 5, kumo_jump),
        "sakana_swim": (57, 57, 5, sakana_swim),
        "yuki_run": (57, 57, 5, yuki_run),
    }
    return p
