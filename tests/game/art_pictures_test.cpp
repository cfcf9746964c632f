// What a player sees of the shipped pictures: outlines whole, nothing bleeding past a frame,
// no holes in outlined text, stage digits centred and tall, a pressed pad that looks pressed.
#include "rgba_picture.h"
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = SKYVOLT_SOURCE_ASSETS;

using Picture = testing_support::RgbaPicture;

Picture load(const fs::path& p) {
    return testing_support::loadRgba(p.string());
}

struct Folder {
    const char* name;
    int scale;
};
const Folder kFolders[] = {{"normal", 1}, {"Retina", 2}};

} // namespace

// The hit box is the picture's box, so the hero must fill it, but a drawing that runs past it
// is cut flat (his cheek, his jet pack).
TEST(ArtPictures, HeroPosesLeaveAClearBorderSoTheirOutlineIsWhole) {
    for (const Folder& f : kFolders)
        for (const char* pose : {"player_none.png", "player_jump.png", "player_bomb.png"}) {
            Picture p = load(kAssets / f.name / pose);
            if (p.w == 0) continue;
            int touching = 0;
            for (int x = 0; x < p.w; ++x) touching += p.alpha(x, 0) > 0 || p.alpha(x, p.h - 1) > 0;
            for (int y = 0; y < p.h; ++y) touching += p.alpha(0, y) > 0 || p.alpha(p.w - 1, y) > 0;
            EXPECT_EQ(touching, 0) << f.name << "/" << pose << " is drawn up to its edge";
        }
}

TEST(ArtPictures, PromotionIconsStayInsideTheirRoundedCorners) {
    for (const Folder& f : kFolders)
        for (const char* icon :
             {"hoshi_catch.png", "kumo_jump.png", "sakana_swim.png", "yuki_run.png"}) {
            Picture p = load(kAssets / f.name / icon);
            if (p.w == 0) continue;
            // The tile spans 1..56 design pixels with corners of radius 12 and a 2.2 wide
            // outline: past 13.1 from a corner's centre, (13, 13) and its mirror images, only
            // antialiasing may show (half a design pixel, and the pixel's own half diagonal).
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    double dx = (x + 0.5) / f.scale, dy = (y + 0.5) / f.scale;
                    dx = std::max(0.0, std::max(13 - dx, dx - 44));
                    dy = std::max(0.0, std::max(13 - dy, dy - 44));
                    if (dx > 0 && dy > 0 && std::hypot(dx, dy) > 13.6 + 0.71 / f.scale) {
                        ASSERT_EQ(p.alpha(x, y), 0)
                            << f.name << "/" << icon << " bleeds at (" << x << ", " << y << ")";
                    }
                }
        }
}

// A transparent pocket inside outlined lettering shows the play field through the banner, and
// a partly clear pinhole or seam in the outline shows as a light dot.
TEST(ArtPictures, BannerLetteringHasNoHolesOrPinholes) {
    for (const Folder& f : kFolders)
        for (const char* banner : {"moji_goal.png", "moji_miss.png", "clear_msg.png"}) {
            Picture p = load(kAssets / f.name / banner);
            if (p.w == 0) continue;
            // Floods the pixels under `opaque` alpha from the picture's edge; any such pixel
            // left is enclosed by the lettering.
            auto enclosed = [&](int opaque) {
                std::vector<char> seen(static_cast<size_t>(p.w) * p.h, 0);
                std::vector<std::pair<int, int>> todo;
                auto push = [&](int x, int y) {
                    if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
                    char& s = seen[static_cast<size_t>(y) * p.w + x];
                    if (s || p.alpha(x, y) >= opaque) return;
                    s = 1;
                    todo.push_back({x, y});
                };
                for (int x = 0; x < p.w; ++x) push(x, 0), push(x, p.h - 1);
                for (int y = 0; y < p.h; ++y) push(0, y), push(p.w - 1, y);
                while (!todo.empty()) {
                    auto [x, y] = todo.back();
                    todo.pop_back();
                    push(x + 1, y), push(x - 1, y), push(x, y + 1), push(x, y - 1);
                }
                int n = 0;
                for (int y = 0; y < p.h; ++y)
                    for (int x = 0; x < p.w; ++x)
                        n += p.alpha(x, y) < opaque && !seen[static_cast<size_t>(y) * p.w + x];
                return n;
            };
            EXPECT_EQ(enclosed(128), 0)
                << f.name << "/" << banner << " has clear pixels enclosed by its lettering";
            EXPECT_EQ(enclosed(255), 0)
                << f.name << "/" << banner << " has partly clear pinholes inside its lettering";
        }
}

// Stage numbers are built from these cells side by side: a digit off its cell's centre makes
// "13" read "1 3", and a small one is lost in the 58 px button.
TEST(ArtPictures, StageDigitsAreCentredInTheirCellsAndFillTheirHeight) {
    for (const Folder& f : kFolders) {
        Picture p = load(kAssets / f.name / "number_25_40.png");
        if (p.w == 0) continue;
        const int cell = p.w / 10;
        for (int d = 0; d < 10; ++d) {
            int x0 = cell, x1 = -1, y0 = p.h, y1 = -1;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < cell; ++x)
                    if (p.alpha(d * cell + x, y) > 128)
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                        y1 = std::max(y1, y);
            ASSERT_GE(x1, 0) << f.name << " digit " << d << " is empty";
            const double centre = (x0 + x1 + 1) / 2.0 / f.scale;
            EXPECT_NEAR(centre, 12.5, 1.0) << f.name << " digit " << d;
            EXPECT_GE((y1 - y0 + 1) / static_cast<double>(f.scale), 30) << f.name << " digit " << d;
        }
    }
}

// The held pad is the highlight picture laid over the control panel's left pad (its right
// twin is the mirror image): held, the pad goes darker while its arrow stays bright.
TEST(ArtPictures, HeldPadIsDarkerWithItsArrowStillBright) {
    for (const Folder& f : kFolders) {
        Picture panel = load(kAssets / f.name / "game_btn_back.png");
        Picture push = load(kAssets / f.name / "game_btn_push.png");
        if (panel.w == 0 || push.w == 0) continue;
        // The panel is at (0, 0) of the screen and the highlight centred on (84, 38), y up.
        const int ox = (84 - 75) * f.scale, oy = (80 - 38 - 35) * f.scale;
        long panelSum = 0, heldSum = 0, n = 0;
        int heldBrightest = 0;
        for (int y = 0; y < push.h; ++y)
            for (int x = 0; x < push.w; ++x) {
                const uint8_t* q = push.at(x, y);
                int under = panel.luma(ox + x, oy + y);
                int held =
                    (q[3] * ((q[0] * 30 + q[1] * 59 + q[2] * 11) / 100) + (255 - q[3]) * under) /
                    255;
                panelSum += under, heldSum += held, ++n;
                heldBrightest = std::max(heldBrightest, held);
            }
        EXPECT_LT(heldSum, panelSum * 85 / 100) << f.name << ": the held pad is not darker";
        EXPECT_GT(heldBrightest, 220) << f.name << ": the held pad's arrow washes out";
    }
}

// An item's glow or tip that runs past its 30 x 30 box is cut flat there (a flame with a flat
// top, a glow ending in a square): every item leaves its outermost pixels clear.
TEST(ArtPictures, ItemsFitTheirGlowAndTipsInsideTheirPicture) {
    for (const Folder& f : kFolders)
        for (int kind = 1; kind <= 4; ++kind) {
            const std::string name = "game_energy_" + std::to_string(kind) + ".png";
            Picture p = load(kAssets / f.name / name);
            if (p.w == 0) continue;
            int drawn = 0, strongest = 0;
            auto look = [&](int x, int y) {
                drawn += p.alpha(x, y) > 0;
                strongest = std::max(strongest, p.alpha(x, y));
            };
            for (int x = 0; x < p.w; ++x) look(x, 0), look(x, p.h - 1);
            for (int y = 1; y + 1 < p.h; ++y) look(0, y), look(p.w - 1, y);
            EXPECT_EQ(drawn, 0) << f.name << "/" << name << ": " << drawn
                                << " border pixels drawn, alpha up to " << strongest;
        }
}

// Standing, the hero's picture is centred 5 above his body, whose bottom is the ground body's
// top (15 above the ground picture's bottom): the picture's bottom is 2 above that line. His
// feet end above the picture's clear border and the ground is drawn up to them, so he stands
// on it rather than hovering.
TEST(ArtPictures, StandingHeroesFeetMeetTheDrawnGround) {
    for (const Folder& f : kFolders) {
        Picture hero = load(kAssets / f.name / "player_none.png");
        Picture ground = load(kAssets / f.name / "game_jimen.png");
        if (hero.w == 0 || ground.w == 0) continue;
        int feet = -1; // lowest row of the hero with solid ink
        for (int y = 0; y < hero.h; ++y)
            for (int x = 0; x < hero.w; ++x)
                if (hero.alpha(x, y) >= 128) feet = y;
        ASSERT_GE(feet, 0);
        // The ground's edge: the highest row that is solid from one side to the other.
        int edge = -1;
        for (int y = 0; y < ground.h && edge < 0; ++y) {
            bool solid = true;
            for (int x = 0; x < ground.w && solid; ++x) solid = ground.alpha(x, y) == 255;
            if (solid) edge = y;
        }
        ASSERT_GE(edge, 0);
        const double feetAboveLine = 2 + (hero.h - 1 - feet) / static_cast<double>(f.scale);
        const double edgeAboveLine = (ground.h - edge) / static_cast<double>(f.scale) - 15;
        EXPECT_LE((hero.h - 1 - feet) / static_cast<double>(f.scale), 1.0)
            << f.name << ": clear rows under the feet";
        EXPECT_NEAR(feetAboveLine, edgeAboveLine, 0.75)
            << f.name << ": feet " << feetAboveLine << ", ground edge " << edgeAboveLine
            << " above the ground body's top";
    }
}

namespace {
double relativeLuminance(const uint8_t* p) {
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int i = 0; i < 3; ++i) {
        const double c = p[i] / 255.0;
        sum += weight[i] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}
} // namespace

// The help screen's call to start is read at arm's length: its text against its box at least
// 4.5:1. Inside the box the two commonest colours are the box's and the text's fill.
TEST(ArtPictures, HelpScreensStartTextStandsOutFromItsBox) {
    for (const Folder& f : kFolders) {
        Picture p = load(kAssets / f.name / "help_back.png");
        if (p.w == 0) continue;
        std::map<uint32_t, int> count;
        for (int y = 532 * f.scale; y < 552 * f.scale; ++y)
            for (int x = 66 * f.scale; x < 254 * f.scale; ++x) {
                const uint8_t* q = p.at(x, y);
                ++count[uint32_t(q[0]) << 16 | uint32_t(q[1]) << 8 | q[2]];
            }
        std::vector<std::pair<int, uint32_t>> byCount;
        for (auto [colour, n] : count) byCount.push_back({n, colour});
        ASSERT_GE(byCount.size(), 2u);
        std::partial_sort(byCount.begin(), byCount.begin() + 2, byCount.end(), std::greater<>());
        double l[2];
        for (int i = 0; i < 2; ++i) {
            const uint32_t c = byCount[static_cast<size_t>(i)].second;
            const uint8_t rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
            l[i] = relativeLuminance(rgb);
        }
        const double ratio = (std::max(l[0], l[1]) + 0.05) / (std::min(l[0], l[1]) + 0.05);
        EXPECT_GE(ratio, 4.5) << f.name;
    }
}

// At 1x (a 360 x 640 phone) a label's outline as thick as at 2x fills the small kana's counters
// and the label turns to a blob: there the outline inside the button covers clearly less.
TEST(ArtPictures, SmallLabelsHaveAThinnerOutlineAtNormalSize) {
    struct Button {
        const char* name;
        int w, h;
    };
    const Button buttons[] = {{"title_btn_help.png", 98, 44},
                              {"title_btn_other.png", 98, 44},
                              {"result_btn_no.png", 124, 52},
                              {"clear_btn_title.png", 124, 48}};
    for (const Button& b : buttons) {
        double dark[2] = {0, 0}; // design pixels of outline inside the face, normal and Retina
        for (int i = 0; i < 2; ++i) {
            const Folder& f = kFolders[i];
            Picture p = load(kAssets / f.name / b.name);
            if (p.w == 0) continue;
            int n = 0;
            for (int y = 6 * f.scale; y < (b.h - 10) * f.scale; ++y)
                for (int x = 9 * f.scale; x < (b.w - 9) * f.scale; ++x) n += p.luma(x, y) < 100;
            dark[i] = n / static_cast<double>(f.scale * f.scale);
        }
        EXPECT_LT(dark[0], dark[1] * 0.8) << b.name << ": " << dark[0] << " dark at 1x, " << dark[1]
                                          << " at 2x (in design pixels)";
    }
}

// The voiced mark of ゲ stands up above the letters: it stays inside the clear message's
// ribbon, whose fill shows all along under the ribbon's top edge.
TEST(ArtPictures, ClearMessageLetteringStaysInsideItsRibbon) {
    for (const Folder& f : kFolders) {
        Picture p = load(kAssets / f.name / "clear_msg.png");
        if (p.w == 0) continue;
        // The ribbon spans y 28..76 with a 2.4 wide outline, x 22..268 with rounded ends.
        const int y = 30 * f.scale;
        int covered = 0;
        for (int x = 32 * f.scale; x < (290 - 32) * f.scale; ++x) {
            const uint8_t* q = p.at(x, y);
            covered += !(q[0] > 200 && q[1] < 170);
        }
        EXPECT_EQ(covered, 0) << f.name << ": lettering reaches the ribbon's top edge";
    }
}

// The blast's pictures carry its colours, since the particle settings only dim them with
// greys: a fire ball (bright warm core, dark rim) and embers, warm all over, never the night's
// navy.
TEST(ArtPictures, BlastPicturesAreFireWithADarkRim) {
    for (const Folder& f : kFolders)
        for (const char* name : {"fire.png", "fire_2.png"}) {
            Picture p = load(kAssets / f.name / name);
            if (p.w == 0) continue;
            int cold = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    const uint8_t* q = p.at(x, y);
                    cold += q[3] > 64 && q[0] < q[2] + 30;
                }
            EXPECT_EQ(cold, 0) << f.name << "/" << name << ": pixels not in fire colours";
            const int c = p.w / 2;
            EXPECT_GT(p.luma(c, c), 200) << f.name << "/" << name << ": a dull core";
            if (std::string(name) == "fire.png") {
                // Along a radius: the rim, darkest round 0.8 of it, is dark and still drawn.
                int darkest = 255;
                for (int x = c + p.w * 3 / 10; x < c + p.w * 9 / 20; ++x)
                    if (p.alpha(x, c) > 100) darkest = std::min(darkest, p.luma(x, c));
                EXPECT_LT(darkest, 90) << f.name << ": no dark rim";
            }
        }
}
