// A PNG read back as plain RGBA rows, for tests that look at pixels.
#pragma once
#include <SDL.h>
#include <SDL_image.h>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace testing_support {

struct RgbaPicture {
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
inline RgbaPicture loadRgba(const std::string& path) {
    RgbaPicture out;
    SDL_Surface* raw = IMG_Load(path.c_str());
    EXPECT_NE(raw, nullptr) << path << " is missing or does not decode";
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

} // namespace testing_support
