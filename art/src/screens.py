"""Full-screen pictures (320 x 568) and the share pictures."""
import math
import random

import sprites
import ui
from kit import INK, WHITE, Linear, Radial, lighter, star, vertical

INK_SOFT = (80, 60, 90, 255)
DAY = [(0, (120, 196, 250, 255)), (0.7, (186, 228, 255, 255)), (1, (226, 246, 255, 255))]


def sky_fill(c, w, h, stops=DAY):
    c.rrect(-2, -2, w + 2, h + 2, 0, fill=Linear((0, 0), (0, h), stops))


def hill(c, w, top, colour=(126, 206, 92, 255), h=None):
    h = h or 600
    c.ellipse(w * 0.25, top + 60, w * 0.55, 70, fill=lighter(colour, 0.2), line=INK, lw=2)
    c.ellipse(w * 0.8, top + 70, w * 0.5, 70, fill=colour, line=INK, lw=2)
    c.rrect(-4, top + 40, w + 4, h + 4, 0, fill=colour)


def rays(c, cx, cy, r, n=14, colour=(255, 255, 255, 255), alpha=0.22):
    for i in range(n):
        a0 = 2 * math.pi * i / n
        a1 = a0 + math.pi / n
        c.poly([(cx, cy), (cx + r * math.cos(a0), cy + r * math.sin(a0)),
                (cx + r * math.cos(a1), cy + r * math.sin(a1))], fill=colour, alpha=alpha)


def logo(c, cx, y_small, y_big, s=1.0):
    """The game's name on two lines: ポムくんの / フワリン."""
    c.text(cx, y_small, "ポムくんの", 30 * s, fill=vertical(y_small - 15 * s, y_small + 15 * s,
           (255, 255, 255, 255), (255, 226, 240, 255)), lw=5 * s, shadow=(0, 3 * s, INK))
    colours = [((255, 236, 110, 255), (255, 150, 40, 255)), ((150, 236, 255, 255), (60, 150, 250, 255)),
               ((255, 190, 220, 255), (245, 90, 150, 255)), ((190, 250, 150, 255), (80, 190, 70, 255))]
    chars = "フワリン"
    size = 62 * s
    adv = size * 0.86
    x0 = cx - adv * (len(chars) - 1) / 2
    for i, ch in enumerate(chars):
        x = x0 + i * adv
        y = y_big + (-4 if i % 2 else 3) * s
        top, bot = colours[i]
        c.text(x, y, ch, size, fill=vertical(y - size / 2, y + size / 2, top, bot),
               lw=7 * s, line=WHITE, shadow=(0, 0, INK))
    for i, ch in enumerate(chars):
        x = x0 + i * adv
        y = y_big + (-4 if i % 2 else 3) * s
        top, bot = colours[i]
        c.text(x, y, ch, size, fill=vertical(y - size / 2, y + size / 2, top, bot), lw=3.4 * s)


def flying_hero(c, x, y, s, pose="jump", flip=False, jet=True):
    """The hero with his jet at (x, y) = top-left of his box, scaled by s."""
    if jet:
        jx = x + (33 - 7.31 if flip else 7.31) * s
        sprites.jet_flame(c, jx, y + 33 * s, 30 * s * 1.2, 7.6 * s * 1.2)
    sprites.hero(c, pose, x, y, s, flip)


def confetti(c, w, h, n, seed, y0=0, y1=None):
    rnd = random.Random(seed)
    y1 = h if y1 is None else y1
    cols = [(255, 92, 92, 255), (255, 208, 64, 255), (90, 190, 255, 255), (120, 210, 100, 255),
            (200, 130, 255, 255)]
    for i in range(n):
        x, y = rnd.uniform(0, w), rnd.uniform(y0, y1)
        a = rnd.uniform(0, math.pi)
        l, t = rnd.uniform(3, 6), rnd.uniform(1.5, 2.5)
        dx, dy, nx, ny = math.cos(a) * l, math.sin(a) * l, -math.sin(a) * t, math.cos(a) * t
        c.poly([(x - dx - nx, y - dy - ny), (x + dx - nx, y + dy - ny), (x + dx + nx, y + dy + ny),
                (x - dx + nx, y - dy + ny)], fill=cols[i % len(cols)])


def title_back(c):
    sky_fill(c, 320, 568)
    rays(c, 160, 225, 420)
    sprites.cloud(c, 40, 205, 1.0)
    sprites.cloud(c, 285, 270, 1.1)
    sprites.cloud(c, 265, 40, 0.7)
    sprites.cloud(c, 30, 330, 0.8)
    for x, y, k in ((50, 262, 1), (268, 190, 2), (275, 330, 1)):
        sprites.fire_item(c, x, y, 24, k)
    hill(c, 320, 440)
    logo(c, 160, 48, 112)
    flying_hero(c, 122, 160, 2.3)


def help_back(c):
    sky_fill(c, 320, 568, [(0, (255, 236, 200, 255)), (1, (255, 214, 170, 255))])
    for i in range(14):
        for j in range(25):
            if (i + j) % 2 == 0:
                c.circle(12 + i * 24, 10 + j * 24, 3, fill=(255, 255, 255, 90))
    c.rrect(70, 14, 250, 56, 21, fill=vertical(14, 56, (140, 220, 110, 255), (80, 180, 70, 255)),
            line=INK, lw=2.5)
    c.text(160, 34, "あそびかた", 25, lw=3.5)
    cards = [
        (68, ["したの ボタンの", "ひだりか みぎを おすと", "ポムくんが とびだすよ！", "おしたほうへ すすむよ"]),
        (188, ["ほのおに さわると", "ぐーんと のぼれる！", "あおい ほのおは", "もっと つよいよ！"]),
        (308, ["ばくだんに", "さわったら ミス！", "じょうずに よけよう"]),
        (418, ["ゴールの せんを", "こえたら クリア！", "ぜんぶで 20ステージ"]),
    ]
    heights = [112, 112, 102, 102]
    for (y, lines), hgt in zip(cards, heights):
        c.rrect(12, y + 3, 308, y + hgt, 16, fill=(120, 80, 60, 60))
        c.rrect(12, y, 308, y + hgt - 3, 16, fill=(255, 252, 244, 255), line=INK, lw=2.2)
        c.rrect(20, y + 8, 130, y + hgt - 11, 11, fill=(200, 234, 255, 255))
        ty = y + (hgt - 3) / 2 - (len(lines) - 1) * 10.5
        for i, ln in enumerate(lines):
            c.text(142, ty + i * 21, ln, 14, fill=INK_SOFT, line=None, lw=0, face="black", anchor="l")
    # 1: the control band with both pads, a finger on the right one
    y = 68
    c.rrect(26, y + 52, 124, y + 92, 8, fill=(72, 62, 116, 255), line=INK, lw=1.6)
    for cx, d in ((50, -1), (100, 1)):
        c.rrect(cx - 21, y + 56, cx + 21, y + 88, 7, fill=(120, 190, 250, 255), line=INK, lw=1.4)
        c.poly([(cx + d * 7, y + 72), (cx - d * 5, y + 65), (cx - d * 5, y + 79)], fill=WHITE, line=INK, lw=1.2)
    c.circle(100, y + 72, 13, line=(255, 240, 120, 255), lw=2.5)
    c.stroke([(62, y + 44), (90, y + 20)], (255, 255, 255, 255), 2.2)
    c.poly([(92, y + 12), (95, y + 24), (84, y + 20)], fill=WHITE)
    flying_hero(c, 46, y + 6, 0.85)
    # 2: the hero rising past a flame
    y = 188
    sprites.fire_item(c, 44, y + 74, 26, 1)
    sprites.fire_item(c, 102, y + 30, 30, 2)
    flying_hero(c, 58, y + 14, 0.95)
    c.stroke([(36, y + 44), (36, y + 20)], WHITE, 2.2)
    c.poly([(30, y + 22), (42, y + 22), (36, y + 12)], fill=WHITE)
    # 3: a bomb, crossed out
    y = 308
    sprites.bomb(c, 58, y + 54, 24)
    c.circle(90, y + 62, 3, fill=None)
    sprites.hero(c, "bomb", 90, y + 30, 0.8)
    # 4: the finish line with the hero above it
    y = 418
    c.rrect(22, y + 70, 128, y + 84, 0, fill=WHITE)
    for i in range(20):
        for j in range(2):
            if (i + j) % 2 == 0:
                c.rrect(22 + i * 5.3, y + 70 + j * 7, 22 + (i + 1) * 5.3, y + 77 + j * 7, 0, fill=(40, 36, 56, 255))
    c.rrect(22, y + 69, 128, y + 85, 0, line=INK, lw=1.4)
    flying_hero(c, 58, y + 10, 0.95)
    for x, yy in ((36, y + 30), (114, y + 22)):
        c.poly(star(x, yy, 7, 3), fill=(255, 220, 60, 255), line=INK, lw=1.2)
    # Opaque: a see-through fill lets the outline's ink under it turn the box grey. The
    # deep orange keeps over 4.5:1 against it.
    c.rrect(60, 528, 260, 556, 14, fill=(255, 252, 244, 255), line=INK, lw=2)
    c.text(160, 542, "タップして はじめよう！", 15, fill=(186, 66, 18, 255), line=None, lw=0, face="black")


def select_back(c):
    sky_fill(c, 320, 568, [(0, (110, 190, 250, 255)), (1, (196, 236, 255, 255))])
    rays(c, 160, 300, 500, n=18, alpha=0.12)
    sprites.cloud(c, 40, 530, 0.9)
    sprites.cloud(c, 290, 500, 0.8)
    c.rrect(10, 120, 310, 494, 22, fill=(255, 255, 255, 235), line=(255, 255, 255, 220), lw=3)
    c.rrect(46, 26, 274, 84, 26, fill=(40, 30, 70, 70))
    c.rrect(46, 22, 274, 80, 26, fill=vertical(22, 80, (255, 200, 90, 255), (255, 150, 40, 255)),
            line=INK, lw=2.6)
    c.text(160, 51, "ステージ", 28, lw=4)
    for x, y in ((30, 50), (292, 52)):
        c.poly(star(x, y, 11, 5), fill=(255, 230, 90, 255), line=INK, lw=1.6)


def result_back(c):
    sky_fill(c, 320, 568, [(0, (96, 110, 190, 255)), (0.6, (170, 160, 220, 255)), (1, (230, 200, 230, 255))])
    for x, y, s in ((50, 90, 0.9), (280, 150, 1.0), (40, 420, 0.8), (290, 470, 0.9)):
        sprites.cloud(c, x, y, s, alpha=0.7)
    c.text(160, 70, "ざんねん！", 36, fill=vertical(52, 88, (255, 255, 255, 255), (200, 220, 255, 255)),
           lw=5, shadow=(0, 3, INK))
    sprites.hero(c, "bomb", 116, 104, 2.6)
    c.rrect(30, 250, 290, 300, 25, fill=(255, 255, 255, 230), line=INK, lw=2.4)
    c.text(160, 275, "もういちど あそぶ？", 22, fill=INK_SOFT, line=None, lw=0)


def clear_back(c):
    sky_fill(c, 320, 568, [(0, (255, 190, 120, 255)), (0.5, (255, 226, 160, 255)), (1, (190, 236, 255, 255))])
    rays(c, 160, 190, 600, n=20, colour=(255, 255, 230, 255), alpha=0.3)
    for x, y, r, col in ((60, 70, 30, (255, 120, 140)), (262, 110, 36, (120, 200, 255)), (250, 300, 24, (255, 220, 90))):
        for i in range(12):
            a = 2 * math.pi * i / 12
            c.stroke([(x + r * 0.35 * math.cos(a), y + r * 0.35 * math.sin(a)),
                      (x + r * math.cos(a), y + r * math.sin(a))], col + (255,), 2.4)
        c.circle(x, y, 3.5, fill=col + (255,))
    confetti(c, 320, 568, 70, 20, 0, 440)
    hill(c, 320, 430, colour=(126, 206, 92, 255))
    for x in (30, 90, 230, 290):
        c.poly(star(x, 500, 7, 3), fill=(255, 240, 120, 255), line=INK, lw=1.2)


def share(kind):
    def draw(c):
        w, h = 600, 315
        if kind == "title":
            sky_fill(c, w, h)
            rays(c, 430, 150, 500, n=18)
            sprites.cloud(c, 80, 260, 1.3)
            sprites.cloud(c, 540, 60, 1.0)
            hill(c, w, 250, h=h)
            logo(c, 220, 80, 170, s=1.35)
            for x, y, k in ((520, 230, 1), (380, 70, 2)):
                sprites.fire_item(c, x, y, 34, k)
            flying_hero(c, 420, 60, 3.4)
        else:
            sky_fill(c, w, h, [(0, (255, 190, 120, 255)), (1, (255, 236, 180, 255))])
            rays(c, 300, 170, 600, n=22, colour=(255, 255, 230, 255), alpha=0.35)
            confetti(c, w, h, 90, 21)
            ui_w = 290
            c.offset = ((w - ui_w * 1.6) / 2, 10)
            c.offset = (0, 0)
            c.text(300, 64, "ぜんステージ クリア！", 48, fill=vertical(40, 90, (255, 255, 255, 255),
                   (255, 236, 140, 255)), lw=6, shadow=(0, 4, INK))
            c.text(300, 128, "ポムくんのフワリン", 30, fill=(255, 255, 255, 255), lw=4.5)
            flying_hero(c, 250, 150, 2.3)
            for x, y in ((120, 220), (480, 220), (170, 170), (430, 165)):
                c.poly(star(x, y, 20, 9), fill=(255, 226, 70, 255), line=INK, lw=2.2)
    return draw


SPLIT = {"sky": ([("game_back_all_2", (0, 999)), ("game_back_all", (999, 1998))],
                 (320, 1998, 2, sprites.sky))}


def pictures():
    return {
        "title_back": (320, 568, 3, title_back),
        "help_back": (320, 568, 3, help_back),
        "select_back": (320, 568, 3, select_back),
        "result_back": (320, 568, 3, result_back),
        "clear_back": (320, 568, 3, clear_back),
        "twitter_title": (600, 315, 2, share("title")),
        "twitter_clear": (600, 315, 2, share("clear")),
    }
