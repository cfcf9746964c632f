// What stays resident follows what the screens say: the fonts a screen needs next open only once
// it has faded in (the screen before still holds its pictures until then), a screen needing none
// closes them, a later screen's word replaces an earlier one's, and low memory drops them.
#include "EngineTest.h"
#include "sdl/FontStore.h"

using namespace eng;

namespace {

const std::vector<FontUse> kCaption = {{"Arial-BoldMT", 10}};
constexpr size_t kCaptionAndFallback = 2;

size_t openFonts() {
    font_store::fontsReady();
    return font_store::openFontCount();
}

} // namespace

class ResidencyTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        residency::screenNeeds({});
        ASSERT_EQ(openFonts(), 0u);
    }
    // A screen that says what it needs as it is made, then is faded to, as the game's do.
    void goTo(const ScreenNeeds& needs, float fade) {
        Scene* next = Scene::create();
        residency::screenNeeds(needs);
        Director::getInstance()->replaceScene(next, fade);
    }
    // Frames until the fade is over (bounded), checking the fonts stay closed meanwhile.
    void fadeWithFontsClosed() {
        for (int i = 0; i < 600 && Director::getInstance()->isTransitioning(); ++i) {
            ASSERT_EQ(openFonts(), 0u) << "opened during the fade, frame " << i;
            frames(1);
        }
        ASSERT_FALSE(Director::getInstance()->isTransitioning());
    }
};

TEST_F(ResidencyTest, TheNextScreensFontsOpenOnceThisOneHasFadedInAndCloseWithAScreenWithout) {
    goTo({{}, kCaption}, 0.5f);
    fadeWithFontsClosed();
    frames(1);
    EXPECT_EQ(openFonts(), kCaptionAndFallback);

    goTo({}, 0.5f);
    EXPECT_EQ(openFonts(), 0u) << "closed as the screen without labels is made";

    goTo({kCaption}, 0.5f);
    EXPECT_EQ(openFonts(), kCaptionAndFallback) << "a screen's own fonts open at once";
}

// A retry pressed while the result screen still fades in: the stage that follows needs no
// fonts, and the result's wish for the title's must not open them under the stage.
TEST_F(ResidencyTest, AScreenLeftBeforeItFadedInDoesNotOpenWhatItWantedNext) {
    goTo({{}, kCaption}, 0.5f);
    frames(3);
    goTo({}, 0.5f);
    fadeWithFontsClosed();
    frames(3);
    EXPECT_EQ(openFonts(), 0u);
}

TEST_F(ResidencyTest, LowMemoryClosesTheFontsAndDropsThePicturesOnlyTheCacheHolds) {
    residency::screenNeeds({kCaption});
    ASSERT_EQ(openFonts(), kCaptionAndFallback);
    ASSERT_NE(TextureCache::getInstance().addImage(kPicture), nullptr);
    frames(1); // the pool lets go of it: the cache alone holds it
    const auto [count, bytes] = residency::lowMemory();
    EXPECT_EQ(count, 1u);
    EXPECT_GE(bytes, 32u * 32 * 4);
    EXPECT_EQ(openFonts(), 0u);
}
