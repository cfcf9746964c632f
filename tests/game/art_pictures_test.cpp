// What a player sees of the shipped pictures: outlines whole, nothing bleeding past a frame,
// no holes in outlined text, stage digits centred and tall, a pressed pad that looks pressed.
#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = SKYVOLT_SOURCE_ASSETS;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
    int alpha(int x, int y) const { return at(x, y)[3]; }
    int luma(int x, int y) const {
        const uint8_t* p = at(x, y);
        return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
    }
};

// Fails the test (with the file's name) when the picture is missing or does not decode.
Picture load(const fs::path& p) {
    Picture out;
    SDL_Surface* raw = IMG_Load(p.c_str());
    EXPECT_NE(raw, nullptr) << p << " is missing or does not decode";
    if (!raw) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    out.w = s->w, out.h = s->h;
    out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
    for (int y = 0; y < out.h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.w * 4],
                    static_cast<uint8_t*>(s->pixels) + y * s->pitch,
                    static_cast<size_t>(out.w) * 4);
    SDL_FreeSurface(s);
    return out;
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

// A transparent pocket inside outlined lettering shows the play field through the banner.
TEST(ArtPictures, BannerLetteringHasNoHoles) {
    for (const Folder& f : kFolders)
        for (const char* banner : {"moji_goal.png", "moji_miss.png", "clear_msg.png"}) {
            Picture p = load(kAssets / f.name / banner);
            if (p.w == 0) continue;
            // Flood the clear pixels from the picture's edge; any clear pixel left is a hole.
            std::vector<char> seen(static_cast<size_t>(p.w) * p.h, 0);
            std::vector<std::pair<int, int>> todo;
            auto push = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
                char& s = seen[static_cast<size_t>(y) * p.w + x];
                if (s || p.alpha(x, y) >= 128) return;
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
            int holes = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    holes += p.alpha(x, y) < 128 && !seen[static_cast<size_t>(y) * p.w + x];
            EXPECT_EQ(holes, 0) << f.name << "/" << banner
                                << " has clear pixels enclosed by its lettering";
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
