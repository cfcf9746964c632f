// The bomb's blast must read on the pale sky at the bottom of the course, not only on the night.
#include "gameplay_fixture.h"
#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>

namespace gameplay {
namespace {

struct Shot {
    SDL_Surface* s = nullptr;
    ~Shot() { SDL_FreeSurface(s); }
    int luma(int x, int y) const {
        auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        return (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
    }
};

void take(eng::HeadlessEngine& engine, const std::string& path, Shot& out) {
    ASSERT_TRUE(engine.screenshot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    ASSERT_NE(raw, nullptr) << path;
    out.s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    std::remove(path.c_str());
}

} // namespace

TEST_F(GameplayTest, BlastDarkensThePaleSkyAroundTheHero) {
    start(1); // the hero rests on the ground, in front of the palest part of the sky
    Shot before, after;
    take(*engine, data->path() + "/before.png", before);
    field()->bomb();
    frames(6);
    take(*engine, data->path() + "/after.png", after);
    ASSERT_EQ(before.s->w, after.s->w);

    // The hero's picture is centred at (160, 120) on the screen (y up), in front of the sky.
    int darker = 0, looked = 0;
    for (int y = 568 - 120 - 40; y <= 568 - 120 + 40; ++y)
        for (int x = 160 - 40; x <= 160 + 40; ++x, ++looked)
            if (after.luma(x, y) < before.luma(x, y) - 40) ++darker;
    EXPECT_GT(darker, looked / 5) << darker << " of " << looked
                                  << " pixels round the hero got clearly darker";
}

} // namespace gameplay
