// How pictures reach the frame: whole pixels, opaque copies that still blend when faded, the
// clear made only when no picture covers the frame; and the texture cache's purge and preload.
#include "TestSupport.h"
#include "eng/Engine.h"
#include "eng/Renderer.h"
#include "eng/Runtime.h"
#include "sdl/AssetFiles.h"
#include "sdl/DecodingPool.h"
#include <SDL.h>
#include <SDL_image.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

using namespace eng;

namespace {

// Pictures made here: one colour, given alpha (saved without it from an RGB format).
void writePicture(const std::string& path, int w, int h, Color4B c,
                  Uint32 format = SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

struct Shot {
    RefPtr<Image> image;
    Color4B at(int x, int y) const { return image->getPixel(x, y); }
    /// Pixels of exactly this colour, and the box around them.
    int count(Color4B c, SDL_Rect& box) const {
        int n = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x) {
                Color4B p = at(x, y);
                if (p.r != c.r || p.g != c.g || p.b != c.b) continue;
                ++n, x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                     y1 = std::max(y1, y);
            }
        box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return n;
    }
};

class RendererTest : public ::testing::Test {
  protected:
    void SetUp() override { start(Size(320, 568)); }
    void start(Size frame) {
        engine.reset();
        setLogToStderr(false);
        writePicture(dir.file("red.png"), 10, 10, {255, 0, 0, 255});
        writePicture(dir.file("glass.png"), 10, 10, {0, 0, 255, 128});
        writePicture(dir.file("white.png"), 320, 568, {255, 255, 255, 255});
        auto& fu = FileUtils::getInstance();
        fu.setAssetRoot(dir.path());
        fu.setSearchPaths({});
        fu.setSearchResolutionsOrder({});
        engine = std::make_unique<HeadlessEngine>(frame);
        engine->view()->setDesignResolutionSize(320, 568, ResolutionPolicy::ShowAll);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { engine.reset(); }
    Sprite* add(const char* file, Vec2 at) {
        Sprite* s = Sprite::create(file);
        EXPECT_NE(s, nullptr) << file;
        if (!s) return Sprite::create();
        s->setAnchorPoint({0, 0});
        s->setPosition(at);
        scene->addChild(s);
        return s;
    }
    Shot shot() {
        std::string path = dir.file("shot.png");
        EXPECT_TRUE(engine->screenshot(path));
        Shot s{RefPtr<Image>(Image::create())};
        s.image->release();
        EXPECT_TRUE(s.image->initWithImageFile(path));
        return s;
    }
    testing_support::TempDir dir;
    std::unique_ptr<HeadlessEngine> engine;
    Scene* scene = nullptr;
};

TEST_F(RendererTest, UnscaledPicturesLandOnWholePixelsAtTheirFullSize) {
    // Float corners used to lose a pixel to truncation, on either side.
    const float positions[] = {20, 20.4f, 20.5f, 20.6f, 20.99f};
    for (float p : positions) {
        SCOPED_TRACE(p);
        scene->removeAllChildren();
        add("red.png", {p, p + 100});
        SDL_Rect box;
        EXPECT_EQ(shot().count({255, 0, 0, 255}, box), 100);
        EXPECT_EQ(box.w, 10);
        EXPECT_EQ(box.h, 10);
        EXPECT_EQ(box.x, static_cast<int>(std::lround(p)));
    }
}

TEST_F(RendererTest, OpaquePicturesAreCopiedButBlendWhenFadedAndTranslucentOnesBlend) {
    add("white.png", {0, 0});
    Sprite* faded = add("red.png", {10, 10});
    faded->setOpacity(128);
    add("red.png", {30, 10});
    add("glass.png", {50, 10});
    Shot s = shot();
    const int y = 568 - 15;
    Color4B copied = s.at(35, y), half = s.at(15, y), glass = s.at(55, y);
    EXPECT_EQ(copied.r, 255);
    EXPECT_EQ(copied.g, 0);
    EXPECT_NEAR(half.g, 127, 2) << "a faded opaque picture still blends with what is below";
    EXPECT_EQ(half.r, 255);
    EXPECT_NEAR(glass.r, 127, 2);
    EXPECT_NEAR(glass.b, 255, 3);
}

TEST_F(RendererTest, TheClearIsSkippedOnlyUnderAPictureCoveringTheWholeFrame) {
    Renderer* r = engine->renderer();
    Sprite* cover = add("white.png", {0, 0});
    long before = r->clearsSkipped();
    Shot covered = shot();
    EXPECT_EQ(r->clearsSkipped(), before + 1);
    EXPECT_EQ(covered.at(100, 100).r, 255);

    cover->removeFromParent();
    add("red.png", {0, 0});
    Shot uncovered = shot();
    EXPECT_EQ(r->clearsSkipped(), before + 1);
    Color4B left = uncovered.at(100, 100);
    EXPECT_EQ(left.r + left.g + left.b, 0) << "last frame's white must be cleared away";
    EXPECT_EQ(left.a, 255);
}

TEST_F(RendererTest, WithBarsBesideTheFieldTheClearStillBlackensThem) {
    start(Size(400, 568)); // 40 px bars on both sides
    add("white.png", {0, 0});
    Shot s = shot();
    EXPECT_EQ(engine->renderer()->clearsSkipped(), 0);
    Color4B bar = s.at(5, 300), field = s.at(200, 300);
    EXPECT_EQ(bar.r + bar.g + bar.b, 0);
    EXPECT_EQ(bar.a, 255) << "a bar never cleared reads as transparent";
    EXPECT_EQ(field.r, 255);
}

// A picture partly off the frame is cut to what shows before SDL scales it; what shows must be
// what the whole copy puts there, mirrored or not, away from the cut edge's sliver.
TEST_F(RendererTest, APicturePartlyOffTheFrameShowsWhatItsWholeCopyShows) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 60, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] =
                SDL_MapRGBA(s->format, Uint8(x * 6), Uint8(y * 4), Uint8((x + y) * 2), 255);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("ramp.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    struct Way {
        const char* name;
        float scale;
        bool flipX, flipY;
        Vec2 cut; // where the copy goes partly off the frame (bottom-left corner, design px)
    };
    constexpr float kIn = 100; // a whole copy's bottom-left corner
    const Way ways[] = {{"plain, off the top", 1, false, false, {140, 568 - 25}},
                        {"scaled, off the top and the right", 3.4f, false, false, {240, 500}},
                        {"scaled, off the left and the bottom", 2.5f, false, false, {-31, -77}},
                        {"mirrored, off the left", 3, true, false, {-50, 250}},
                        {"upside down and mirrored, off the bottom", 2.2f, true, true, {30, -60}}};
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        Shot shots[2];
        for (int i = 0; i < 2; ++i) {
            scene->removeAllChildren();
            Sprite* sp = add("ramp.png", i == 0 ? Vec2(kIn, kIn) : w.cut);
            sp->setScale(w.scale);
            sp->setFlippedX(w.flipX);
            sp->setFlippedY(w.flipY);
            shots[i] = shot();
        }
        // Screen pixels of the picture's own, from its top-left corner; the whole copy is
        // compared one pixel in from its sides.
        const int width = int(std::lround(40 * w.scale)), height = int(std::lround(60 * w.scale));
        const int wholeX = int(kIn), wholeY = 568 - int(kIn) - height;
        const int cutX = int(std::lround(w.cut.x)), cutY = 568 - int(std::lround(w.cut.y)) - height;
        const int margin = int(std::ceil(w.scale)) + 1; // the edge's sliver
        int compared = 0;
        for (int y = 1; y < height - 1; ++y)
            for (int x = 1; x < width - 1; ++x) {
                const int sx = cutX + x, sy = cutY + y;
                if (sx < margin || sy < margin || sx >= 320 - margin || sy >= 568 - margin)
                    continue;
                // SDL's own stepping may put a source pixel's edge one screen pixel apart.
                const Color4B b = shots[1].at(sx, sy);
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const Color4B a = shots[0].at(wholeX + x + dx, wholeY + y + dy);
                        near = std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 &&
                               std::abs(a.b - b.b) <= 2;
                    }
                ASSERT_TRUE(near) << "at " << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, width * height / 8);
    }
}

// At a frame size other than the art's, pictures drawn at the frame's scale come from a copy
// scaled once: whole on screen they show what scaling each draw shows, byte for byte; cut by the
// frame's edge, exactly what they show whole (scaling each draw filters each cut part apart);
// pictures at another scale still scale on each draw.
TEST_F(RendererTest, PicturesAtTheFramesScaleAreScaledOnceAndLookAsScaledEachDraw) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 60, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(
                s->format, Uint8(x * 6), Uint8(y * 4), Uint8((x * y) % 256), Uint8(128 + y * 2));
    ASSERT_EQ(IMG_SavePNG(s, dir.file("ramp.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    start(Size(540, 959)); // 1.6875 = 27/16 frame pixels a picture pixel
    Renderer* r = engine->renderer();
    auto draw = [&](Vec2 at, float scale, bool flipX, long* fromCopies) {
        scene->removeAllChildren();
        add("white.png", {0, 0}); // the ramp's translucent pixels over white
        Sprite* sp = add("ramp.png", at);
        sp->setScale(scale);
        sp->setFlippedX(flipX);
        const long before = r->scaledQuadsDrawn();
        Shot got = shot();
        if (fromCopies) *fromCopies = r->scaledQuadsDrawn() - before;
        return got;
    };
    const Vec2 kAt(100.3f, 200.7f);
    struct Whole {
        const char* name;
        float scale;
        bool flipX;
    };
    for (const Whole& w : {Whole{"as it is", 1, false}, Whole{"mirrored", 1, true},
                           Whole{"at a scale of its own", 1.3f, false}}) {
        SCOPED_TRACE(w.name);
        long fromCopies[2];
        r->setScaleOnce(false);
        const Shot each = draw(kAt, w.scale, w.flipX, &fromCopies[0]);
        r->setScaleOnce(true);
        const Shot once = draw(kAt, w.scale, w.flipX, &fromCopies[1]);
        EXPECT_EQ(fromCopies[0], 0);
        EXPECT_EQ(fromCopies[1], w.scale == 1 ? 2 : 1) << "the white cover is at the frame's scale";
        int differ = 0;
        for (int y = 0; y < 959; ++y)
            for (int x = 0; x < 540; ++x) {
                const Color4B a = each.at(x, y), b = once.at(x, y);
                differ += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        EXPECT_EQ(differ, 0);
    }
    struct Cut {
        const char* name;
        int dx, dy; // moved by 16 design pixels = 27 frame pixels a step
        bool flipX;
    };
    for (const Cut& c :
         {Cut{"off the left", -7, 0, false}, Cut{"mirrored, off the top", 0, 22, true},
          Cut{"off the bottom", 3, -13, false}}) {
        SCOPED_TRACE(c.name);
        const Shot whole = draw(kAt, 1, c.flipX, nullptr);
        const Shot cut = draw(kAt + Vec2(16.f * c.dx, 16.f * c.dy), 1, c.flipX, nullptr);
        const int x0 = int(std::lround(kAt.x * 1.6875f)), y0 = 959 - int(kAt.y * 1.6875f) - 102;
        int compared = 0;
        for (int y = y0 - 2; y < y0 + 104; ++y)
            for (int x = x0 - 2; x < x0 + 70; ++x) {
                const int sx = x + 27 * c.dx, sy = y - 27 * c.dy;
                if (sx < 0 || sy < 0 || sx >= 540 || sy >= 959) continue;
                const Color4B a = whole.at(x, y), b = cut.at(sx, sy);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "at " << x << "," << y;
                ++compared;
            }
        EXPECT_GT(compared, 1000);
    }
    EXPECT_GT(Texture::dropScaledCopies(), 0u) << "memory is short: the copies go";
    EXPECT_EQ(Texture::dropScaledCopies(), 0u);
}

// Big pictures keep one scaled copy whatever their place; drawn a pixel taller or shorter than
// it, they still meet the next one without a gap.
TEST_F(RendererTest, BigPicturesScaledOnceStillMeetWithoutGaps) {
    writePicture(dir.file("tile.png"), 160, 157, {255, 255, 255, 255});
    start(Size(1080, 1917)); // 3.375 frame pixels a picture pixel: tiles of 540 x 529.875
    Renderer* r = engine->renderer();
    for (float base : {0.f, 0.1f, 0.3f, 0.55f, 0.8f}) {
        SCOPED_TRACE(base);
        scene->removeAllChildren();
        for (int i = 0; i < 4; ++i) add("tile.png", {80, base - 40 + 157 * i});
        const long before = r->scaledQuadsDrawn();
        Shot got = shot();
        EXPECT_EQ(r->scaledQuadsDrawn() - before, 4);
        int gaps = 0;
        for (int y = 0; y < 1917; ++y) gaps += got.at(80 * 3.375f + 100, y).r != 255;
        EXPECT_EQ(gaps, 0);
    }
}

// Scaled pictures are smoothed, not point-sampled: between a black and a white pixel drawn ten
// times their size lie greys, the ends keep their colours, and the halves meet in the middle.
TEST_F(RendererTest, ScaledPicturesAreSmoothedBetweenTheirPixels) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    static_cast<Uint32*>(s->pixels)[0] = SDL_MapRGBA(s->format, 0, 0, 0, 255);
    static_cast<Uint32*>(s->pixels)[1] = SDL_MapRGBA(s->format, 255, 255, 255, 255);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("pair.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
    add("pair.png", {100, 100})->setScale(10);
    Shot got = shot();
    const int y = 568 - 100 - 5;
    std::vector<int> row;
    for (int x = 100; x < 120; ++x) row.push_back(got.at(x, y).r);
    EXPECT_LE(row.front(), 5);
    EXPECT_GE(row.back(), 250);
    int greys = 0;
    for (size_t i = 1; i < row.size(); ++i) {
        EXPECT_GE(row[i], row[i - 1]) << "at " << i;
        greys += row[i] > 20 && row[i] < 235;
    }
    EXPECT_GE(greys, 4) << "a point-sampled copy steps from black to white at once";
}

TEST_F(RendererTest, PicturesOnlyAGoneScreenUsedAreDroppedWithIt) {
    auto& cache = TextureCache::getInstance();
    add("red.png", {0, 0});
    Scene* next = Scene::create();
    Sprite* kept = Sprite::create("glass.png");
    next->addChild(kept);
    EXPECT_EQ(cache.size(), 2u);
    Director::getInstance()->replaceScene(next, 0);
    engine->frames(1);
    EXPECT_EQ(cache.size(), 1u) << "red.png went with the old screen, glass.png is shown";
    EXPECT_EQ(cache.addImage("glass.png"), kept->getTexture());
}

TEST_F(RendererTest, PreloadedPicturesWaitOneScreenChangeAndMissingOnesAreLogged) {
    auto& cache = TextureCache::getInstance();
    testing_support::LogCapture logs;
    writePicture(dir.file("broken.png"), 4, 4, {0, 0, 0, 255});
    {
        FILE* f = std::fopen(dir.file("broken.png").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, 30, SEEK_SET);
        std::fputs("not a picture any more", f);
        std::fclose(f);
    }
    cache.preload({"white.png", "nothere.png", "broken.png"});
    EXPECT_EQ(cache.addImage("broken.png"), nullptr) << "waits for the worker, then refuses";
    for (int i = 0; i < 100 && cache.size() == 0; ++i) {
        SDL_Delay(5);
        engine->frames(1);
    }
    ASSERT_EQ(cache.size(), 1u) << "white.png decoded ahead";
    engine->frames(1); // the frame's pool lets go of the new texture
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 1u) << "a preloaded picture outlives one purge";
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 0u);
    auto logged = [&](const std::string& word) {
        for (const std::string& l : logs.lines())
            if (l.find(word) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(logged("nothere.png"));
    EXPECT_TRUE(logged("broken.png"));
}

// The next screen's pictures are not piled on the one being left: they wait for its fade to end,
// unless the new screen asks for one of them at once.
TEST_F(RendererTest, PreloadsWaitForTheFadeToEndButAScreenAskingGetsThemAtOnce) {
    auto& cache = TextureCache::getInstance();
    auto settle = [&](int n) {
        for (int i = 0; i < n; ++i) SDL_Delay(2), engine->frames(1);
    };
    add("red.png", {0, 0});
    Director::getInstance()->replaceScene(Scene::create(), 0.5f);
    cache.preload({"white.png"});
    settle(20); // under the 30 frames of the fade
    EXPECT_TRUE(Director::getInstance()->isTransitioning());
    EXPECT_EQ(cache.size(), 1u) << "only red.png, still shown";
    settle(40);
    EXPECT_FALSE(Director::getInstance()->isTransitioning());
    EXPECT_EQ(cache.size(), 1u) << "red.png went with its screen, white.png arrived";
    EXPECT_NE(cache.addImage("white.png"), nullptr);

    Director::getInstance()->replaceScene(Scene::create(), 0.5f);
    cache.preload({"glass.png"});
    settle(2);
    Texture* asked = cache.addImage("glass.png");
    ASSERT_NE(asked, nullptr) << "a held preload still reaches a screen that asks for it";
    EXPECT_EQ(asked->getPixelsWide(), 10);
}

// Without threads the frames decode the preloads themselves: one a frame, in order, none
// during a fade, and at once when a screen asks for one first.
TEST_F(RendererTest, WithoutWorkersEachFrameDecodesOnePreloadedPicture) {
    auto& cache = TextureCache::getInstance();
    cache.setDecodeOnFrames(true);
    struct Restore {
        ~Restore() { TextureCache::getInstance().setDecodeOnFrames(false); }
    } restore;
    cache.preload({"white.png", "glass.png", "red.png"});
    EXPECT_EQ(cache.size(), 0u) << "nothing decodes in preload itself";
    engine->frames(1);
    EXPECT_TRUE(cache.contains("white.png"));
    EXPECT_EQ(cache.size(), 1u);
    Texture* red = cache.addImage("red.png");
    ASSERT_NE(red, nullptr);
    engine->frames(2);
    EXPECT_EQ(cache.size(), 3u) << "glass.png next, red.png not made twice";
    EXPECT_EQ(cache.addImage("red.png"), red);
    cache.removeUnused();
    EXPECT_FALSE(cache.contains("red.png")) << "asked for, so no longer spared";
    EXPECT_EQ(cache.size(), 2u) << "the two decoded ahead outlive one purge";

    cache.removeAll();
    Director::getInstance()->replaceScene(Scene::create(), 0.5f);
    cache.preload({"white.png"});
    engine->frames(10);
    EXPECT_FALSE(cache.contains("white.png")) << "held while the screen fades out";
    engine->frames(40);
    EXPECT_TRUE(cache.contains("white.png"));
}

// Pictures the cache loads itself skip the decoded copy where they can; every kind of PNG must
// still draw as it does when made from a decoded Image.
TEST_F(RendererTest, CachedPicturesDrawAsTheirDecodedImagesForEveryKindOfPng) {
    namespace fs = std::filesystem;
    const char* files[] = {"basn6a08.png", "basi6a08.png", "bgwn6a08.png", "tbwn3p08.png",
                           "basn6a16.png", "basn0g08.png", "basn2c08.png", "basi3p02.png"};
    for (const char* f : files) {
        std::string from = testing_support::fixture(std::string("pngsuite/") + f);
        ASSERT_FALSE(from.empty());
        fs::copy_file(from, dir.file(f));
    }
    writePicture(dir.file("opaque.png"), 32, 32, {10, 200, 30, 255});
    auto& cache = TextureCache::getInstance();
    auto check = [&](const std::string& f) {
        SCOPED_TRACE(f);
        scene->removeAllChildren();
        Texture* cached = cache.addImage(f);
        ASSERT_NE(cached, nullptr);
        RefPtr<Image> decoded(Image::create());
        decoded->release();
        ASSERT_TRUE(decoded->initWithImageFile(dir.file(f)));
        RefPtr<Texture> made(Texture::createWithImage(decoded.get()));
        ASSERT_TRUE(made);
        EXPECT_EQ(cached->getPixelsWide(), made->getPixelsWide());
        EXPECT_EQ(cached->getPixelsHigh(), made->getPixelsHigh());
        EXPECT_EQ(cached->isOpaque(), made->isOpaque());
        for (auto [tex, x] : {std::pair{cached, 0.f}, std::pair{made.get(), 100.f}}) {
            Sprite* s = Sprite::createWithTexture(tex);
            s->setAnchorPoint({0, 0});
            s->setPosition(x, 0);
            scene->addChild(s);
        }
        Shot got = shot();
        int h = got.image->getHeight();
        for (int y = 0; y < cached->getPixelsHigh(); ++y)
            for (int x = 0; x < cached->getPixelsWide(); ++x) {
                Color4B a = got.at(x, h - 1 - y), b = got.at(100 + x, h - 1 - y);
                ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a)
                    << "at " << x << "," << y;
            }
    };
    for (const char* f : files) check(f);
    check("opaque.png");
    EXPECT_TRUE(cache.addImage("opaque.png")->isOpaque());
    EXPECT_FALSE(cache.addImage("basn6a08.png")->isOpaque());
}

// Pictures decoded ahead that together pass the workers' memory budget: asking for the last one
// first still gets it at once (it goes ahead of the budget, never waits behind pictures nobody
// has taken), and a waiting run then turns the others into textures in turn, a band a frame,
// whichever decoder took them.
TEST_F(RendererTest, PicturesDecodedAheadOverTheBudgetComeInTurnAndAskedOnesJumpTheQueue) {
    auto& cache = TextureCache::getInstance();
    struct Kind {
        const char* name;
        Uint32 format;
        int framesEach;
    };
    // Copied in bands of about 1 MiB: 1100 rows of 4400 bytes take five.
    const Kind kinds[] = {{"with alpha, the game's own decoder", SDL_PIXELFORMAT_RGBA32, 5},
                          {"without alpha, SDL_image", SDL_PIXELFORMAT_RGB888, 5}};
    const std::vector<std::string> big = {"big0.png", "big1.png", "big2.png", "big3.png"};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        cache.removeAll();
        for (size_t i = 0; i < big.size(); ++i) // 4.6 MiB each
            writePicture(dir.file(big[i]), 1100, 1100, {uint8_t(40 * i), 0, 0, 255}, k.format);
        cache.preload(big);
        SDL_Delay(50); // the first ones decode meanwhile
        Texture* last = cache.addImage("big3.png");
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->getPixelsWide(), 1100);
        EXPECT_EQ(cache.size(), 1u) << "only the one asked for became a texture";
        for (size_t n = 2; n <= big.size(); ++n) {
            engine->frames(k.framesEach - 1);
            EXPECT_EQ(cache.size(), n - 1) << "still going in";
            engine->frames(1);
            EXPECT_EQ(cache.size(), n)
                << "one more every " << k.framesEach << " frames, waited for";
        }
        engine->frames(1);
        EXPECT_EQ(cache.size(), big.size());
    }
}

// On a phone the pictures are inside the APK, which only SDL's file layer reaches. Preloading
// read their headers with std::fopen: every picture counted as 0 bytes against the budget, and
// a batch of big ones decoded all at once.
TEST_F(RendererTest, PreloadingSeesPicturesServedOnlyThroughTheAssetLayer) {
    std::map<std::string, std::string> package; // no such folder on disk
    const std::vector<std::string> big = {"big0.png", "big1.png", "big2.png"};
    for (size_t i = 0; i < big.size(); ++i) { // 4.6 MiB each: two pass the budget
        writePicture(dir.file(big[i]), 1100, 1100, {uint8_t(100 + 50 * i), 0, 0, 255});
        package["/package/" + big[i]] = testing_support::readText(dir.file(big[i]));
        std::filesystem::remove(dir.file(big[i]));
    }
    struct Served {
        explicit Served(std::map<std::string, std::string>& files) {
            assets::setOpener([&files](const std::string& path) -> SDL_RWops* {
                auto it = files.find(path);
                if (it == files.end()) return SDL_RWFromFile(path.c_str(), "rb"); // the shots
                return SDL_RWFromConstMem(it->second.data(), static_cast<int>(it->second.size()));
            });
        }
        ~Served() { assets::setOpener({}); }
    } served(package);
    constexpr size_t kEach = 1100 * 1100 * 4;
    {
        DecodingPool pool;
        for (const std::string& f : big) pool.add(f, "/package/" + f);
        EXPECT_EQ(pool.budgetedBytes(), kEach) << "one at a time within the budget";
        for (size_t i = 0; i < big.size(); ++i) {
            auto [file, img] = pool.takeOldest(true);
            EXPECT_EQ(file, big[i]);
            ASSERT_TRUE(img) << file;
            EXPECT_EQ(img->getPixel(5, 5).r, 100 + 50 * i);
            pool.made();
            EXPECT_EQ(pool.budgetedBytes(), i + 1 < big.size() ? kEach : 0);
        }
    }
    FileUtils::getInstance().setAssetRoot("/package");
    TextureCache::getInstance().preload(big);
    add("big2.png", {0, 0});
    EXPECT_EQ(shot().at(5, 5).r, 200);
}

// A big picture decoded ahead goes into its texture a band of rows a frame; put together, the
// bands draw what the picture made in one piece draws, across the seams between them too.
TEST_F(RendererTest, APictureCopiedInBandsDrawsAsOneCopiedWhole) {
    auto& cache = TextureCache::getInstance();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 320, 2000, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, y & 255, y >> 8, x & 255, 255);
    ASSERT_EQ(IMG_SavePNG(s, dir.file("rows.png").c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);

    cache.preload({"rows.png"});
    int frames = 0;
    while (!cache.contains("rows.png") && frames < 10) engine->frames(1), ++frames;
    EXPECT_EQ(frames, 3) << "2.5 MiB in bands of about 1 MiB";
    add("rows.png", {0, -62}); // rows 1370..1938 on screen: bands of 819 rows meet at 1638
    const Shot banded = shot();

    RefPtr<Image> img(Image::create());
    img->release();
    ASSERT_TRUE(img->initWithImageFile(dir.file("rows.png")));
    scene->removeAllChildren();
    Sprite* whole = Sprite::createWithTexture(Texture::createWithImage(img.get()));
    ASSERT_NE(whole, nullptr);
    whole->setAnchorPoint({0, 0});
    whole->setPosition(0, -62);
    scene->addChild(whole);
    const Shot one = shot();
    int differing = 0;
    for (int y = 0; y < 568; ++y)
        for (int x = 0; x < 320; ++x) {
            const Color4B a = banded.at(x, y), b = one.at(x, y);
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(differing, 0);
}

// Opacity is found while decoding (on the worker for preloaded pictures), so one pixel short of
// opaque anywhere, the last one included, keeps the picture blended.
TEST_F(RendererTest, OpacityIsFoundWhileDecodingWhicheverWayThePictureComes) {
    auto& cache = TextureCache::getInstance();
    struct Case {
        const char* file;
        uint8_t alpha, lastAlpha;
        bool opaque;
    };
    const Case cases[] = {
        {"solid.png", 255, 255, true}, {"last.png", 255, 254, false}, {"clear.png", 0, 0, false}};
    for (const Case& c : cases) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_NE(s, nullptr);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 20, 30, c.alpha));
        auto* last = static_cast<Uint32*>(s->pixels) + (s->pitch / 4) * (s->h - 1) + s->w - 1;
        *last = SDL_MapRGBA(s->format, 10, 20, 30, c.lastAlpha);
        ASSERT_EQ(IMG_SavePNG(s, dir.file(c.file).c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(s);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Texture* direct = cache.addImage(c.file);
        ASSERT_NE(direct, nullptr);
        EXPECT_EQ(direct->isOpaque(), c.opaque) << "decoded on the main thread";
        cache.removeAll();
        cache.preload({c.file});
        Texture* ahead = cache.addImage(c.file);
        ASSERT_NE(ahead, nullptr);
        EXPECT_EQ(ahead->isOpaque(), c.opaque) << "decoded ahead";
        Pixels px;
        px.width = 7, px.height = 5;
        px.rgba.assign(7 * 5 * 4, c.alpha);
        px.rgba.back() = c.lastAlpha;
        RefPtr<Image> img(Image::create());
        img->release();
        ASSERT_TRUE(img->initWithPixels(std::move(px)));
        EXPECT_EQ(img->isOpaque(), c.opaque) << "from decoded pixels";
        cache.removeAll();
    }
}

// Whatever ends the decoding ahead, the workers end cleanly and what they decoded goes (the
// sanitizer build checks); a decode the game's decoder refuses still reaches SDL_image, and a
// picture no decoder takes is logged.
TEST_F(RendererTest, DecodingAheadEndsCleanlyWhateverStopsItAndFailuresFallBack) {
    auto& cache = TextureCache::getInstance();
    std::vector<std::string> big;
    for (int i = 0; i < 4; ++i) {
        big.push_back("big" + std::to_string(i) + ".png");
        writePicture(dir.file(big.back()), 1100, 1100, {uint8_t(50 * i), 9, 0, 255});
    }
    cache.preload(big);
    cache.removeAll(); // workers mid-picture
    EXPECT_EQ(cache.size(), 0u);
    cache.preload(big);
    SDL_Delay(5);
    Texture::invalidateAll(); // the renderer is about to go
    Texture* again = cache.addImage("big1.png");
    ASSERT_NE(again, nullptr) << "loaded directly once the decoding ahead is gone";
    cache.removeAll();

    // The fast decoder checks every chunk; a wrong checksum on a text chunk is only SDL_image's
    // warning. A file cut short decodes nowhere.
    std::string png = testing_support::readText(dir.file("red.png"));
    ASSERT_GT(png.size(), 60u);
    const std::string text("\0\0\0\4tEXtbadc\0\0\0\0", 16);
    testing_support::writeText(dir.file("checksum.png"), png.substr(0, 33) + text + png.substr(33));
    testing_support::writeText(dir.file("cut.png"), png.substr(0, 50));
    testing_support::LogCapture logs;
    cache.preload({"checksum.png", "cut.png"});
    Texture* fallback = cache.addImage("checksum.png");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->getPixelsWide(), 10);
    EXPECT_EQ(cache.addImage("cut.png"), nullptr);
    EXPECT_TRUE(logs.containsPrefix("texture: cannot decode cut.png"));
    cache.preload(big);
    // The engine goes with pictures still being decoded.
}

} // namespace
