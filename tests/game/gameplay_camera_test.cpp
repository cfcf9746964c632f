// The camera, the background parallax, the frame pieces and the global pause.
#include "gameplay_fixture.h"

namespace gameplay {
namespace {

// Checks one launch frame by frame, from take-off to the miss, against three camera phases: at
// rest up to 180, locked to the hero near his peak, then still once he has dropped more than 220
// below it. The bound of 600 frames makes a miss that never comes fail the last checks instead of
// hanging the test.
TEST_F(GameplayTest, CameraHoldsTheClimbAt260AndLetsGo220BelowThePeak) {
    start(1); // nothing of stage 1 lies on the centre line
    launch();
    setVelocity(0, 40);
    float lastFieldY = field()->getPositionY();
    bool followed = false, released = false;
    while (field()->getState() == FieldState::Playing && frame < 600) {
        const float fieldBefore = field()->getPositionY();
        frames();
        const float heroY = hero()->getPositionY();
        const float fieldY = field()->getPositionY();
        const float backY = BackImage::getInstance()->getPositionY();
        SCOPED_TRACE("frame " + std::to_string(frame) + " hero y " + std::to_string(heroY));
        EXPECT_NEAR(backY, 80 + (fieldY - 80) / 6.5f, 1e-3);
        // With the field at 80, a hero at 180 stands at 260 on the screen, so the lock to 260
        // begins without a jump.
        if (heroY <= 180) {
            if (!followed) {
                EXPECT_EQ(fieldY, 80);
            }
        } else if (heroY > field()->getMaxY() - 220) {
            followed = true;
            EXPECT_NEAR(fieldY + heroY, 260, 1e-3);
        } else {
            released = true;
            EXPECT_EQ(fieldY, lastFieldY) << "the camera stands still once let go";
        }
        if (field()->getState() == FieldState::Missed) {
            EXPECT_LT(fieldBefore + heroY, 80) << "missed below the play area";
            // The camera lets go near field y 260 - (max - 220) = 480 - max. The hero passes
            // screen height 80 when his y is below 80 - (480 - max) = max - 400. The tolerance
            // covers whole frames: he falls about 15 px in one by then.
            EXPECT_NEAR(field()->getMaxY() - heroY, 400, 25);
        } else {
            EXPECT_GE(fieldBefore + heroY, 80);
        }
        lastFieldY = fieldY;
    }
    EXPECT_TRUE(followed);
    EXPECT_TRUE(released);
    EXPECT_EQ(field()->getState(), FieldState::Missed);
    EXPECT_FALSE(field()->getIsLanded());
}

TEST_F(GameplayTest, BackgroundFollowsAtOneInSixPointFive) {
    start(1);
    launch();
    frames();
    // The body is put at (1480 - 5) / 32 - 30 / 60 = 45.59 m, and the next step lifts it by 0.5 m
    // to picture height 1480. The field then lies at 260 - 1480 = -1220, and the background at 80
    // - 1300 / 6.5 = -120.
    placeHeroAfterStep(1480, 30);
    frames();
    EXPECT_NEAR(hero()->getPositionY(), 1480, 1e-2);
    EXPECT_NEAR(field()->getPositionY(), -1220, 1e-2);
    EXPECT_NEAR(BackImage::getInstance()->getPositionY(), -120, 1e-2);
    EXPECT_EQ(BackImage::getInstance()->getPositionX(), 0);
}

TEST_F(GameplayTest, FramePiecesMoveUp2880OnePerFrame) {
    start(1);
    // A goal far out of reach keeps the jump to 5000 from clearing the stage.
    field()->createGoal(1e6f);
    launch();
    frames();
    // Far up at once, so that all three pieces lie below the recycle line together.
    placeHeroAfterStep(5000, 30);
    struct Move {
        int piece;
        float y;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;
    for (int i = 0; i < 8; ++i) {
        float before[3];
        for (int p = 0; p < 3; ++p) before[p] = field()->getWaku(p)->getPositionY();
        frames();
        setVelocity(0, 30.5f); // hold the climb steady
        int moved = 0;
        for (int p = 0; p < 3; ++p) {
            float now = field()->getWaku(p)->getPositionY();
            if (now == before[p]) continue;
            ++moved;
            // The pieces start 960 apart, at 15, 975 and 1935, so a jump of 3 * 960 puts one on
            // top of the stack without a gap.
            EXPECT_EQ(now - before[p], 2880);
            EXPECT_LT(before[p], field()->getMaxY() - 1800);
            moves.push_back({p, now});
        }
        EXPECT_LE(moved, 1) << "frame " << frame;
    }
    // The first piece that qualifies moves, in piece order.
    const std::vector<Move> expected{{0, 2895}, {0, 5775}, {1, 3855}, {2, 4815}};
    // With the hero near 5000 the line is near 3200. Piece 0 goes from 15 to 2895, is still below
    // the line and moves again to 5775; pieces 1 and 2 clear it with one move each. The line rises
    // only 16 px a frame, so the remaining frames move nothing.
    EXPECT_EQ(moves, expected);
    for (int p = 0; p < 3; ++p) {
        // The twin is a child at a fixed offset, so moving the piece carries it along.
        eng::Node* twin = field()->getWaku(p)->getChildren().front();
        EXPECT_EQ(twin->getPosition(), eng::Vec2(312, 0));
    }
}

TEST_F(GameplayTest, NoCameraOrFrameMoveBelow180) {
    start(1);
    launch();
    // Each step takes 0.5 off the speed first, so the rise is (7.5 + 7 + ... + 0.5) / 60 = 1 m, or
    // 32 px above the rest height.
    setVelocity(0, 8); // peaks near y 73
    ASSERT_TRUE(runUntil([&] { return field()->getState() != FieldState::Playing; }));
    EXPECT_EQ(field()->getPositionY(), 80);
    EXPECT_EQ(field()->getWaku(0)->getPositionY(), 15);
    EXPECT_EQ(field()->getWaku(1)->getPositionY(), 975);
    EXPECT_EQ(field()->getWaku(2)->getPositionY(), 1935);
    EXPECT_EQ(BackImage::getInstance()->getPosition(), eng::Vec2(0, 80));
}

TEST_F(GameplayTest, PauseFreezesWorldCameraBannerAndHandOver) {
    start(1);
    launch();
    setVelocity(0, 30);
    frames(20); // climbing, the camera following
    // Without a camera already on the move, the freeze check below would prove nothing.
    ASSERT_LT(field()->getPositionY(), 80);
    const eng::Vec2 climbAt = hero()->getPosition();
    const float climbFieldY = field()->getPositionY();
    layer()->stop();
    frames(100);
    EXPECT_EQ(hero()->getPosition(), climbAt);
    EXPECT_EQ(field()->getPositionY(), climbFieldY);
    layer()->no();
    frames();
    EXPECT_GT(hero()->getPositionY(), climbAt.y) << "the climb goes on after the pause";

    // A bomb kick: a missed hero in the air, a growing banner, a pending hand-over.
    const eng::Vec2 at = hero()->getPosition() + eng::Vec2(10, 0);
    field()->createItem(ItemKind::Bomb, at.x, at.y);
    frames();
    ASSERT_EQ(field()->getState(), FieldState::Missed);
    frames(10); // the hand-over is 80 frames away
    const eng::Vec2 heroAt = hero()->getPosition();
    const float fieldY = field()->getPositionY();
    const float bannerScale = Manager::getInstance()->getMojiMiss()->getScale();
    ASSERT_GT(bannerScale, 1.0f);

    sounds.clear();
    layer()->btnStop();
    EXPECT_TRUE(layer()->getIsPause());
    EXPECT_TRUE(layer()->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
    frames(300);
    EXPECT_EQ(hero()->getPosition(), heroAt);
    EXPECT_EQ(field()->getPositionY(), fieldY);
    EXPECT_EQ(Manager::getInstance()->getMojiMiss()->getScale(), bannerScale);
    // The 300 paused frames are far more than the 80 left, so a timer that kept running would have
    // fired by now.
    EXPECT_TRUE(scenes.empty());

    // The keys and the pause button only click while paused.
    engine->key(6);
    layer()->btnStop();
    // One click each for the press that paused, the key and the second press; neither of the last
    // two may lift the pause.
    EXPECT_EQ(sounds, (std::vector<std::string>{"cursor27.wav", "cursor27.wav", "cursor27.wav"}));
    EXPECT_TRUE(eng::Director::getInstance()->isPaused());

    layer()->no();
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_FALSE(layer()->getIsPause());
    EXPECT_FALSE(layer()->getChildByTag(GameLayer::kPauseDialogTag)->isVisible());
    const long resumed = frame;
    frames(); // the first frame after a resume advances time by zero
    EXPECT_EQ(Manager::getInstance()->getMojiMiss()->getScale(), bannerScale);
    ASSERT_TRUE(runUntil([&] { return !scenes.empty(); }, 120));
    // The miss was 10 frames old at the pause, which leaves 80 of the 90, plus the one frame that
    // advances time by zero.
    EXPECT_EQ(scenes[0].frame - resumed, 81);
    EXPECT_EQ(scenes[0].layer, "ResultLayer");
}

} // namespace
} // namespace gameplay
