#include "EngineTest.h"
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
