#include "EngineTest.h"
#include "eng/Renderer.h"
#include <future>
#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer's own allocator keeps the count (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using namespace eng;

namespace {

// Returns once the font thread has done everything asked of it before.
void waitForFontThread() {
    std::promise<void> done;
    Label::loadFontLibraries([&] { done.set_value(); });
    done.get_future().wait();
}

// Bytes the program holds from the heap, on every thread's arena.
long heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 m = mallinfo2();
    return static_cast<long>(m.uordblks + m.hblkhd);
#endif
}

} // namespace

class LabelTest : public EngineTest {
  protected:
    std::string shot() {
        std::string path = dir.file("shot.png");
        EXPECT_TRUE(engine->screenshot(path));
        return testing_support::readText(path);
    }
    testing_support::TempDir dir;
};

// Captions use "Arial-BoldMT": it must find a real bold sans-serif, and Japanese text must not
// come out as empty boxes.
TEST_F(LabelTest, BoldFontResolvesAndJapaneseFallsBackToAFontThatHasIt) {
    Label* latin = Label::createWithSystemFont("Skyvolt", "Arial-BoldMT", 10);
    ASSERT_NE(latin, nullptr);
    EXPECT_NE(latin->fontFile().find("Bold"), std::string::npos) << latin->fontFile();
    EXPECT_GT(latin->getContentSize().width, 10);

    Label* japanese = Label::createWithSystemFont("ほしキャッチ", "Arial-BoldMT", 10);
    ASSERT_NE(japanese, nullptr);
    EXPECT_NE(japanese->fontFile(), latin->fontFile()) << "the Latin font has no kana";
    EXPECT_NE(japanese->fontFile().find("CJK"), std::string::npos) << japanese->fontFile();
    EXPECT_GT(japanese->getContentSize().width, 30);
    EXPECT_EQ(japanese->getString(), "ほしキャッチ");
}

// The launch makes the font thread up front and chains the next library load behind the font
// libraries; the thread also ends at exit and must come back for a later run in the process.
TEST_F(LabelTest, TheFontThreadRunsWhatFollowsTheLibrariesStopsAndComesBack) {
    bool followed = false; // written on the font thread, read after a label waited for it
    Label::startFontThread();
    Label::loadFontLibraries([&] { followed = true; });
    ASSERT_NE(Label::createWithSystemFont("a", "Arial-BoldMT", 10), nullptr);
    EXPECT_TRUE(followed);
    Label::stopFontThread();
    Label::stopFontThread(); // twice is harmless
    Label* after = Label::createWithSystemFont("Skyvolt", "Arial-BoldMT", 10);
    ASSERT_NE(after, nullptr);
    EXPECT_GT(after->getContentSize().width, 10);
    Label::prepareFonts({{"Arial-BoldMT", 12}}); // makes the thread again
    Label* again = Label::createWithSystemFont("ほし", "Arial-BoldMT", 12);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->getContentSize().width, 10);
}

// Fonts are closed while no screen makes labels: labels made before keep their pictures, and
// labels made afterwards open the fonts again on demand and look the same.
TEST_F(LabelTest, LabelsBeforeAndAfterReleasingTheFontsDrawTheSamePixels) {
    auto caption = [&](const char* text, float y) {
        Label* l = Label::createWithSystemFont(text, "Arial-BoldMT", 10);
        if (l) l->setPosition(160, y), scene->addChild(l);
        return l;
    };
    Label* latin = caption("Skyvolt", 300);
    Label* japanese = caption("ほしキャッチ", 200);
    ASSERT_TRUE(latin && japanese);
    frames(1);
    const std::string before = shot();

    Label::releaseFonts();
    waitForFontThread();
    frames(1);
    EXPECT_EQ(shot(), before) << "the labels made before lost their pictures";

    latin->removeFromParent();
    japanese->removeFromParent();
    ASSERT_TRUE(caption("Skyvolt", 300) && caption("ほしキャッチ", 200));
    frames(1);
    EXPECT_EQ(shot(), before) << "the labels made after the release look different";

    // A name not resolved before needs fontconfig again, which the release had ended.
    Label::releaseFonts();
    Label* other = Label::createWithSystemFont("Skyvolt", "Arial", 10);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->fontFile().empty());
    EXPECT_GT(other->getContentSize().width, 10);
}

// Closing the fonts gives back the Japanese face's copied tables, and closing and opening them
// again and again holds no more than one closing did.
TEST_F(LabelTest, ReleasingTheFontsFreesTheirMemoryAndCyclesDoNotGrowTheHeap) {
    auto cycle = [] {
        Label::prepareFonts({{"Arial-BoldMT", 10}});
        Label::releaseFonts();
        waitForFontThread();
    };
    cycle(); // what stays for good: the libraries, fontconfig, the resolved names
    Label::prepareFonts({{"Arial-BoldMT", 10}});
    waitForFontThread();
    const long open = heapInUse();
    Label::releaseFonts();
    waitForFontThread();
    const long closed = heapInUse();
    EXPECT_GT(open - closed, 1L << 20) << "open " << open << ", closed " << closed;

    for (int i = 0; i < 20; ++i) cycle();
    EXPECT_LT(heapInUse() - closed, 64L << 10) << "closed " << closed;
}

// Exit may come while a release or a reopening is queued or under way: the thread ends without
// waiting for the queue, the fonts stay usable, and the sanitizer build finds nothing left over.
TEST_F(LabelTest, StoppingTheFontThreadWithReleasesAndReopeningsQueued) {
    for (int i = 0; i < 3; ++i) {
        Label::prepareFonts({{"Arial-BoldMT", 10 + i}});
        Label::releaseFonts();
    }
    Label::stopFontThread();
    Label* l = Label::createWithSystemFont("ほし", "Arial-BoldMT", 12);
    ASSERT_NE(l, nullptr);
    EXPECT_GT(l->getContentSize().width, 10);
    Label::prepareFonts({{"Arial-BoldMT", 10}});
    Label::releaseFonts();
    Label::stopFontThread(); // and the process ends with that one perhaps still at work
}

// Glyphs are rendered at the frame's pixels, so a caption is drawn one texel to a pixel at any
// frame size, while its size in design pixels (the layout's) stays what it was.
class LabelScaleTest : public LabelTest {
  protected:
    void frameSize(Size frame) {
        engine.reset();
        engine = std::make_unique<HeadlessEngine>(frame);
        engine->view()->setDesignResolutionSize(320, 568, ResolutionPolicy::ShowAll);
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    // The drawn quad of the label's texture, in frame pixels, after a frame.
    Size drawn(const Label* l) {
        Size out;
        engine->renderer()->setQuadObserver([&](const DrawnQuad& q) {
            if (q.texture == l->getTexture())
                out = Size(q.corners[1].x - q.corners[0].x, q.corners[0].y - q.corners[2].y);
        });
        frames(1);
        engine->renderer()->setQuadObserver({});
        return out;
    }
    // Within half a pixel of the texture's size the renderer copies it as it is.
    static void expectOneTexelToAPixel(Size quad, const Texture* t) {
        EXPECT_NEAR(quad.width, t->getPixelsWide(), 0.5) << "stretched";
        EXPECT_NEAR(quad.height, t->getPixelsHigh(), 0.5) << "stretched";
    }
};

TEST_F(LabelScaleTest, CaptionsAreRenderedAtTheFramesScaleWithTheSameDesignSize) {
    struct Case {
        Size frame;
        float scale;
    };
    const Case cases[] = {
        {{320, 568}, 1}, {{360, 640}, 1.125f}, {{640, 1136}, 2}, {{1080, 1920}, 3.375f}};
    Size designAt1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        frameSize(c.frame);
        Label* l = Label::createWithSystemFont("ほしキャッチ", "Arial-BoldMT", 10);
        Label* fitted = Label::createWithSystemFont("ながいなまえのゲーム", "Arial-BoldMT", 10);
        ASSERT_TRUE(l && fitted);
        EXPECT_FALSE(fitted->fitWidth(77, 6));
        l->setPosition(160.3f, 300.6f); // off the pixel grid: placement snaps, size must not
        fitted->setPosition(160, 200);
        scene->addChild(l);
        scene->addChild(fitted);

        const Texture* t = l->getTexture();
        ASSERT_NE(t, nullptr);
        const Size design = l->getContentSize();
        EXPECT_NEAR(t->getPixelsWide(), design.width * c.scale, 0.01);
        EXPECT_NEAR(t->getPixelsHigh(), design.height * c.scale, 0.01);
        expectOneTexelToAPixel(drawn(l), t);
        // The fit measures what is drawn: within the room, and using it up to a size step.
        EXPECT_LE(fitted->getContentSize().width, 77);
        EXPECT_GT(fitted->getContentSize().width, 77 * 0.85);

        if (c.scale == 1) designAt1 = design;
        // Glyph widths follow the size up to hinting: a design pixel or two.
        EXPECT_NEAR(design.width, designAt1.width, 3);
        EXPECT_NEAR(design.height, designAt1.height, 1.5);
    }
}

// A resized window (or the strip coming and going) changes the frame's scale under labels
// already made: they render again at the new one, and a device reset keeps that one.
TEST_F(LabelScaleTest, LabelsRenderAgainWhenTheFramesScaleChanges) {
    Label* l = Label::createWithSystemFont("Skyvolt", "Arial-BoldMT", 10);
    ASSERT_NE(l, nullptr);
    l->setPosition(160, 300);
    scene->addChild(l);
    const Size before = l->getContentSize();
    const int rowsAt1 = l->getTexture()->getPixelsHigh();

    engine->view()->setFrameSize(Size(1080, 1920));
    const Size quad = drawn(l);
    const Texture* t = l->getTexture();
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->getPixelsHigh(), rowsAt1 * 3.375, 3.375) << "not rendered again";
    expectOneTexelToAPixel(quad, t);
    EXPECT_NEAR(l->getContentSize().width, before.width, 3);
    EXPECT_NEAR(l->getContentSize().height, before.height, 1.5);

    Texture::invalidateAll();
    EXPECT_EQ(Texture::restoreAll().lost, 0);
    expectOneTexelToAPixel(drawn(l), t);

    // A hidden label waits until it is shown.
    engine->view()->setFrameSize(Size(320, 568));
    l->setVisible(false);
    frames(1);
    EXPECT_EQ(l->getTexture(), t);
    l->setVisible(true);
    const Size shown = drawn(l);
    const Texture* back = l->getTexture();
    EXPECT_EQ(back->getPixelsHigh(), rowsAt1);
    expectOneTexelToAPixel(shown, back);
    frames(2);
    EXPECT_EQ(l->getTexture(), back) << "rendered again without a change";
}

// Exit waits for the font thread's job under way and ends the thread: none is left running while
// the process tears down the libraries it may be inside.
TEST_F(LabelTest, StoppingTheFontThreadWhileItWorksWaitsForItsEnd) {
    std::atomic<bool> started{false}, finished{false};
    Label::loadFontLibraries([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        finished = true;
    });
    while (!started) std::this_thread::yield();
    Label::stopFontThread();
    EXPECT_TRUE(finished);
    // And it comes back for a later run in the process.
    EXPECT_NE(Label::createWithSystemFont("a", "Arial-BoldMT", 10), nullptr);
}

TEST_F(LabelTest, AtlasLabelIsOneCellPerCharacter) {
    LabelAtlas* l = LabelAtlas::create("20", kPicture, 16, 32, '0');
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(32, 32));
    l->setString("7");
    EXPECT_EQ(l->getContentSize(), Size(16, 32));
}
