// The clear screen: its layout, the applause, the hero's flight, the key gate and the buttons.
#include "ClearLayer.h"
#include "Constants.h"
#include "Player.h"
#include "screens_fixture.h"
#include <algorithm>

namespace screens {
namespace {

// Drives the clear screen through the headless engine and checks what it shows, plays and starts.
// showClear() builds a screen and keeps its layer and menu in members for the tests to read;
// runTo() then moves on to a frame number, at 60 frames a second. The base fixture's recorders
// collect sounds, scene starts and host calls, and show() empties them after the first frame, so
// what a test finds in them was caused later.
class ClearTest : public ScreensTest {
  protected:
    // ASSERT_ macros return from the enclosing function, so this stays void and hands its results
    // over in members. A second call replaces both pointers.
    void showClear() {
        show(ClearLayer::scene());
        clear = dynamic_cast<ClearLayer*>(screen());
        ASSERT_NE(clear, nullptr);
        ASSERT_NE(clear->getPlayer(), nullptr);
        ASSERT_NE(clear->getEnergy(), nullptr);
        menu = childrenOfClass(clear, "Menu").at(0);
    }

    /// Frames run since the screen was shown (show() runs the first one).
    void runTo(int frame) {
        // Targets have to rise: the step is the distance from ran, so runTo(50) straight after
        // showing runs 49 frames. Frames run through frames() or tapOn() are not added to ran.
        frames(frame - ran);
        ran = frame;
    }

    ClearLayer* clear = nullptr;
    eng::Node* menu = nullptr;
    int ran = 1;
};

// Highest point of a jump-by of height h and rise dy: 4h t(1-t) + dy t at its top.
float jumpPeak(float h, float dy) {
    // The slope 4h(1 - 2t) + dy is zero at this t. For h 200 and dy 85, t is 885 / 1600 = 0.553
    // and the height returned is 197.7 + 47.0 = 244.8.
    const float t = (4 * h + dy) / (8 * h);
    return 4 * h * t * (1 - t) + dy * t;
}

TEST_F(ClearTest, ApplauseAndTheChildrenInOrder) {
    showClear();
    EXPECT_EQ(builtSounds, std::vector<std::string>{SOUND_CLAP});
    struct Expect {
        const char* cls;
        const char* image;
        eng::Vec2 pos;
        int z;
    };
    // In drawing order: the message's z 10 puts it last.
    const Expect expect[] = {{"Sprite", "clear_back.png", {0, 0}, 0},
                             {"Player", "player_none.png", {100, 121}, 0},
                             {"Sprite", "game_energy_4.png", {160, 185}, 0},
                             {"Menu", "", {160, 39}, 0},
                             {"Sprite", "clear_msg.png", {160, 380}, 10}};
    const auto& kids = clear->getChildren();
    ASSERT_EQ(kids.size(), std::size(expect));
    for (size_t i = 0; i < kids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kids[i]->className(), expect[i].cls);
        EXPECT_EQ(kids[i]->imageName(), expect[i].image);
        EXPECT_EQ(kids[i]->getPosition(), expect[i].pos);
        EXPECT_EQ(kids[i]->getLocalZOrder(), expect[i].z);
    }
    EXPECT_EQ(kids[0]->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(kids[1], clear->getPlayer());
    EXPECT_EQ(kids[2], clear->getEnergy());
    const auto& items = menu->getChildren();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(itemImage(items[0]), "clear_btn_title.png");
    EXPECT_EQ(itemImage(items[1]), "clear_btn_twitter.png");
    EXPECT_FLOAT_EQ(items[1]->getBoundingBox().getMinX() - items[0]->getBoundingBox().getMaxX(),
                    35);
}

TEST_F(ClearTest, HeroJumpsOverTheFireItemHidesItAndFliesOffTheTop) {
    showClear();
    Player* hero = clear->getPlayer();
    eng::Sprite* fireItem = clear->getEnergy();
    runTo(50);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(100, 121)) << "still on the ground before 1 s";
    EXPECT_EQ(hero->imageName(), "player_none.png");

    // First hop: up to the item, which stays until he is there.
    float peak = hero->getPositionY();
    // Counts frames over both loops, up to 400 in the first and 800 in all, so a hero who never
    // arrives fails the test instead of hanging it.
    int guard = 0;
    while (fireItem->isVisible() && ++guard < 400) {
        frames(1);
        peak = std::max(peak, hero->getPositionY());
    }
    ASSERT_FALSE(fireItem->isVisible());
    EXPECT_EQ(hero->imageName(), "player_jump.png");
    EXPECT_FLOAT_EQ(hero->getFire()->getScale(), 1.2f);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(160, 206)) << "hidden on the frame he lands on it";
    // The top is about 121 + 244.8 = 365.8. The height is sampled once a frame, so the best sample
    // can miss the true top by a little; hence the tolerance.
    EXPECT_NEAR(peak, 121 + jumpPeak(200, 85), 1.5f);

    // Second hop: off the top, and the item stays hidden.
    peak = hero->getPositionY();
    while (hero->getNumberOfRunningActions() > 0 && ++guard < 800) {
        frames(1);
        peak = std::max(peak, hero->getPositionY());
    }
    EXPECT_EQ(hero->getPosition(), eng::Vec2(220, 706));
    EXPECT_NEAR(peak, 206 + jumpPeak(700, 500), 1.5f);
    EXPECT_FALSE(fireItem->isVisible());
    frames(30);
    EXPECT_EQ(hero->getPosition(), eng::Vec2(220, 706)) << "he does not come back";
}

TEST_F(ClearTest, BackKeyAnswersOnlyAfterTheFirstSecond) {
    showClear();
    runTo(40);
    engine->key(6);
    runTo(41);
    EXPECT_TRUE(scenes.empty()) << "0.67 s: too early";
    // 75 frames are 1.25 s, past the gate, so Space is ignored here because of the key and not the
    // time.
    runTo(75);
    engine->key(static_cast<int>(eng::KeyCode::Space));
    runTo(76);
    EXPECT_TRUE(scenes.empty()) << "only the back key";
    engine->key(6);
    runTo(77);
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "TitleLayer");
    EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
    EXPECT_TRUE(sounds.empty()) << "the key leaves silently";
}

TEST_F(ClearTest, TitleButtonClicksAndLeavesAtOnceEvenMidFlight) {
    showClear();
    runTo(2);
    tapOn(menu->getChildren()[0]);
    EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "TitleLayer");
    EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);

    // Mid-flight, on a fresh screen.
    showClear();
    runTo(100);
    // Without a running action the tap would not test an interrupted flight.
    ASSERT_GT(clear->getPlayer()->getNumberOfRunningActions(), 0u);
    tapOn(menu->getChildren()[0]);
    EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "TitleLayer");
}

TEST_F(ClearTest, EveryShareTapSendsOneShareAndStays) {
    showClear();
    // tapOn() runs a frame after each tap, so these are three separate taps; a button that went
    // dead after the first would leave fewer than three calls.
    for (int i = 0; i < 3; ++i) tapOn(menu->getChildren()[1]);
    const HostCall share{"share", {SHARE_TEXT_CLEAR, "Retina/twitter_clear.png"}};
    EXPECT_EQ(calls, std::vector<HostCall>(3, share));
    EXPECT_TRUE(sounds.empty()) << "the share button makes no sound";
    EXPECT_TRUE(scenes.empty());
    EXPECT_EQ(screen(), clear);
}

} // namespace
} // namespace screens
