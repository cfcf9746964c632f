// The game's pictures decode through the fast path to exactly SDL_image's pixels, and anything
// that path does not take or cannot trust is left to SDL_image.
#include "TestSupport.h"
#include "sdl/AssetPng.h"
#include "sdl/SdlHandles.h"
#include <SDL_image.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using eng::backend::decodeAssetPng;

namespace {

std::vector<unsigned char> bytesOf(const fs::path& p) {
    std::string s = testing_support::readText(p.string());
    return {s.begin(), s.end()};
}

// The decoded buffer rides in the view's userdata until freeShared.
SDL_Surface* fast(const std::vector<unsigned char>& b, bool& opaque, unsigned maxSide = 4096) {
    auto* pixels = new eng::PixelBuffer;
    SDL_Surface* s = decodeAssetPng(b.data(), b.size(), maxSide, *pixels, opaque);
    if (s)
        s->userdata = pixels;
    else
        delete pixels;
    return s;
}

void freeShared(SDL_Surface* s) {
    auto* pixels = static_cast<eng::PixelBuffer*>(s->userdata);
    SDL_FreeSurface(s);
    delete pixels;
}

// Pixel for pixel against SDL_image's decode (taken over) in the same format; "" when equal.
std::string differsFromSdlImage(SDL_Surface* loaded, SDL_Surface* got, bool opaque) {
    if (!loaded) return "SDL_image cannot decode it";
    SDL_Surface* want = SDL_ConvertSurfaceFormat(loaded, eng::backend::kPictureFormat, 0);
    SDL_FreeSurface(loaded);
    std::string why;
    if (want->w != got->w || want->h != got->h) why = "size";
    for (int y = 0; why.empty() && y < want->h; ++y)
        if (std::memcmp(static_cast<char*>(want->pixels) + y * want->pitch,
                        static_cast<char*>(got->pixels) + y * got->pitch, size_t(want->w) * 4))
            why = "row " + std::to_string(y);
    if (why.empty() && opaque != eng::backend::isOpaque(want)) why = "opacity";
    SDL_FreeSurface(want);
    return why;
}

std::string differsFromSdlImage(const fs::path& p, SDL_Surface* got, bool opaque) {
    return differsFromSdlImage(IMG_Load(p.string().c_str()), got, opaque);
}

void appendChunk(std::vector<unsigned char>& png, const char* type,
                 const std::vector<unsigned char>& body) {
    std::vector<unsigned char> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    auto be32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back((v >> shift) & 0xff);
    };
    be32(uint32_t(body.size()));
    png.insert(png.end(), typed.begin(), typed.end());
    be32(libdeflate_crc32(0, typed.data(), typed.size()));
}

// An 8-bit RGBA PNG whose rows are random filtered bytes under the given filter types in turn:
// any bytes are a valid filtered row, so every filter meets every kind of neighbour.
std::vector<unsigned char> randomlyFilteredPng(uint32_t w, uint32_t h,
                                               const std::vector<unsigned char>& filters) {
    std::mt19937 random(w * 131 + h);
    std::vector<unsigned char> raw;
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(filters[y % filters.size()]);
        for (uint32_t i = 0; i < w * 4; ++i) raw.push_back(random() & 0xff);
    }
    std::vector<unsigned char> packed(raw.size() + 1024);
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    packed.resize(
        libdeflate_zlib_compress(c, raw.data(), raw.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(c);
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    appendChunk(png, "IHDR", {0, 0, 0, (unsigned char)w, 0, 0, 0, (unsigned char)h, 8, 6, 0, 0, 0});
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

TEST(AssetPng, EveryGamePictureDecodesToSdlImagesPixels) {
    int n = 0;
    for (const char* folder : {"Retina", "normal"}) {
        fs::path dir = fs::path(SKYVOLT_SOURCE_ASSETS) / folder;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() != ".png") continue;
            SCOPED_TRACE(e.path().string());
            bool opaque = false;
            SDL_Surface* s = fast(bytesOf(e.path()), opaque);
            ASSERT_NE(s, nullptr) << "a game picture left to the slow path";
            EXPECT_EQ(differsFromSdlImage(e.path(), s, opaque), "");
            freeShared(s);
            ++n;
        }
    }
    EXPECT_GT(n, 50);
}

// Other PNGs: the few it takes match SDL_image; the broken ones and other formats it refuses.
TEST(AssetPng, PngSuiteFilesItTakesMatchAndTheRestAreRefused) {
    int taken = 0;
    for (auto& e : fs::directory_iterator(testing_support::fixture("pngsuite"))) {
        if (e.path().extension() != ".png") continue;
        std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        bool opaque = false;
        SDL_Surface* s = fast(bytesOf(e.path()), opaque);
        // Only plain 8-bit RGBA; a suggested palette (pp0n6a08) is left to SDL_image too.
        bool plainRgba8 = name == "basn6a08.png" || name == "bgan6a08.png";
        if (plainRgba8) {
            EXPECT_NE(s, nullptr);
        }
        if (name.find("n6a08") == std::string::npos || name[0] == 'x') {
            EXPECT_EQ(s, nullptr);
        }
        if (!s) continue;
        EXPECT_EQ(differsFromSdlImage(e.path(), s, opaque), "");
        freeShared(s);
        ++taken;
    }
    EXPECT_GE(taken, 3);
}

// The shipped art uses only some of the filters; random rows reach all of them, odd widths
// included, and an unknown filter type is refused.
TEST(AssetPng, EveryRowFilterDecodesToSdlImagesPixels) {
    struct Case {
        uint32_t w, h;
        std::vector<unsigned char> filters;
    };
    const Case cases[] = {{1, 10, {0, 1, 2, 3, 4}},
                          {7, 25, {4, 3, 2, 1, 0}},
                          {64, 12, {3, 3, 4, 4, 1, 2}},
                          {33, 9, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto png = randomlyFilteredPng(c.w, c.h, c.filters);
        bool opaque = true;
        SDL_Surface* s = fast(png, opaque);
        ASSERT_NE(s, nullptr);
        SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
        EXPECT_EQ(differsFromSdlImage(loaded, s, opaque), "");
        freeShared(s);
    }
    bool opaque = false;
    EXPECT_EQ(fast(randomlyFilteredPng(8, 8, {2, 5}), opaque), nullptr) << "filter type 5";
}

TEST(AssetPng, DamagedOrOversizedPicturesAreRefused) {
    const std::vector<unsigned char> good =
        bytesOf(fs::path(SKYVOLT_SOURCE_ASSETS) / "Retina" / "title_btn_start.png");
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        unsigned maxSide;
    };
    auto flipped = [&](size_t at) {
        auto b = good;
        b[at] ^= 0x40;
        return b;
    };
    const Case cases[] = {
        {"cut in half", {good.begin(), good.begin() + good.size() / 2}, 4096},
        {"cut before the end chunk", {good.begin(), good.end() - 12}, 4096},
        {"a byte of the data changed", flipped(good.size() / 2), 4096},
        {"the header's width changed", flipped(18), 4096},
        {"wider than allowed", good, 256},
        {"nothing", {}, 4096},
    };
    for (const Case& c : cases) {
        bool opaque = false;
        EXPECT_EQ(fast(c.bytes, opaque, c.maxSide), nullptr) << c.what;
    }
}

} // namespace
