// The play field on the real world: rest, launch, items, landing, bombs, outcome hand-over.
#include "Haikei1.h"
#include "gameplay_fixture.h"

namespace gameplay {
namespace {

using Sounds = std::vector<std::string>;

int particleSystems(eng::Node* n) {
    int count = 0;
    for (eng::Node* c : n->getChildren())
        if (dynamic_cast<eng::ParticleSystem*>(c)) ++count;
    return count;
}

TEST_F(GameplayTest, HeroAtRestNeverMovesNorEndsTheRun) {
    start(1);
    // Box2D keeps the polygons' skin between the boxes: the hero rests a fraction of a pixel
    // above 40, and stays exactly there.
    frames(60);
    const eng::Vec2 rest = hero()->getPosition();
    for (int round = 0; round < 10; ++round) {
        frames(60);
        SCOPED_TRACE("after " + std::to_string(frame) + " frames");
        EXPECT_EQ(hero()->getPosition(), rest);
        EXPECT_NEAR(rest.x, 160, 1e-3);
        EXPECT_NEAR(rest.y, 40, 0.5);
        EXPECT_EQ(field()->getState(), FieldState::Playing);
        EXPECT_EQ(field()->getPositionY(), 80);
        EXPECT_EQ(BackImage::getInstance()->getPosition(), eng::Vec2(0, 80));
        EXPECT_EQ(hero()->getFire()->getScale(), 0);
        EXPECT_EQ(hero()->imageName(), "player_none.png");
    }
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(scenes.empty());
}

// A press before the world's first step made the resting contact count as a landing: the
// launch and the miss on one frame.
TEST_F(GameplayTest, RestingContactIsNeverALandingWhenTheFirstPressComes) {
    for (int pressAfter : {0, 1, 30}) {
        SCOPED_TRACE("first press after " + std::to_string(pressAfter) + " frames");
        eng::Director::getInstance()->runWithScene(GameLayer::scene(1));
        frames(pressAfter);
        sounds.clear();
        field()->btnRight();
        frames(10);
        EXPECT_EQ(field()->getState(), FieldState::Playing);
        EXPECT_EQ(sounds, Sounds{"fire00.wav"});
        EXPECT_GT(hero()->getPositionY(), 60) << "off the ground";
        // Coming back down is a landing as before.
        ASSERT_TRUE(runUntil([&] { return field()->getState() != FieldState::Playing; }));
        EXPECT_TRUE(field()->getIsLanded());
        EXPECT_EQ(sounds, (Sounds{"fire00.wav", "fm007.wav"}));
    }
}

TEST_F(GameplayTest, FirstPressLaunchesOnceLaterPressesOnlySteer) {
    struct Case {
        bool right;
        float vx;
        bool mirrored;
        float fireX;
    };
    for (Case c : {Case{true, 8, false, 7.31f}, Case{false, -8, true, 25.6f}}) {
        SCOPED_TRACE(c.right ? "right" : "left");
        start(1);
        sounds.clear();
        c.right ? field()->btnRight() : field()->btnLeft();
        EXPECT_EQ(velocity(), eng::Vec2(c.vx, 25));
        EXPECT_EQ(sounds, Sounds{"fire00.wav"});
        EXPECT_EQ(hero()->imageName(), "player_jump.png");
        EXPECT_EQ(hero()->isFlippedX(), c.mirrored);
        EXPECT_FLOAT_EQ(hero()->getFire()->getPositionX(), c.fireX);
        EXPECT_EQ(hero()->getFire()->isFlippedX(), c.mirrored);
        EXPECT_FALSE(field()->getIsFirst());

        // Falling at 12 m/s: a press steers and keeps the fall; a release keeps it too.
        setVelocity(0, -12);
        c.right ? field()->btnLeft() : field()->btnRight();
        EXPECT_EQ(velocity(), eng::Vec2(-c.vx, -12));
        field()->btnCancel();
        EXPECT_EQ(velocity(), eng::Vec2(0, -12));
        EXPECT_EQ(sounds, Sounds{"fire00.wav"});
    }
}

TEST_F(GameplayTest, FireItemRaisesTheClimbOnlyWhenSlower) {
    struct Case {
        ItemKind kind;
        float vy;       // climbing speed when the item is reached
        float expectVy; // after the frame that takes it
        const char* sound;
    };
    const Case cases[] = {
        {ItemKind::Fire, 30, 30, "fire00.wav"}, // already faster: kept, and the sound still plays
        {ItemKind::StrongFire, 30, 35, "fire01.wav"},
        {ItemKind::Fire, 10, 25, "fire00.wav"},
        {ItemKind::StrongFire, 40, 40, "fire01.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(static_cast<int>(c.kind)) + " at " +
                     std::to_string(c.vy));
        start(1);
        launch();
        setVelocity(3, c.vy + 0.5f);
        const eng::Vec2 at = hero()->getPosition() + eng::Vec2(0, 10);
        field()->createItem(c.kind, at.x, at.y);
        Energy* item = field()->getEnergies().back().get();
        sounds.clear();
        frames();
        EXPECT_EQ(item->getIsGet(), 1);
        EXPECT_FALSE(item->isVisible());
        EXPECT_EQ(sounds, Sounds{c.sound});
        EXPECT_NEAR(velocity().y, c.expectVy, 1e-4);
        EXPECT_NEAR(velocity().x, 3, 1e-4); // the sideways speed is kept
        frames();
        EXPECT_EQ(sounds.size(), 1u) << "a taken item acts once";
    }
}

TEST_F(GameplayTest, TwoItemsInTheBoxAreBothTakenInCreationOrder) {
    start(1);
    launch();
    setVelocity(0, 10.5f);
    const eng::Vec2 at = hero()->getPosition();
    field()->createItem(ItemKind::StrongFire, at.x + 5, at.y + 10);
    field()->createItem(ItemKind::Fire, at.x - 5, at.y + 8);
    sounds.clear();
    frames();
    EXPECT_EQ(sounds, (Sounds{"fire01.wav", "fire00.wav"}));
    EXPECT_NEAR(velocity().y, 35, 1e-4);
    for (const auto& e : field()->getEnergies()) {
        if (e->getPosition().y > 100) {
            EXPECT_EQ(e->getIsGet(), 0) << "stage items stay";
        }
    }
}

TEST_F(GameplayTest, LandingAfterLaunchIsAMissAndHoldsTheHeroStill) {
    start(1);
    launch();
    ASSERT_TRUE(runUntil([&] { return field()->getState() != FieldState::Playing; }));
    const long missFrame = frame;
    EXPECT_EQ(field()->getState(), FieldState::Missed);
    EXPECT_TRUE(field()->getIsLanded());
    EXPECT_EQ(hero()->imageName(), "player_none.png");
    EXPECT_EQ(sounds, (Sounds{"fire00.wav", "fm007.wav"}));
    EXPECT_TRUE(Manager::getInstance()->getMojiMiss()->isVisible());
    EXPECT_FALSE(Manager::getInstance()->getMojiGoal()->isVisible());

    // Held: no sideways drift, no bounce; the contact only settles the last fraction of a pixel.
    const float landedX = hero()->getPositionX();
    for (int i = 0; i < 60; ++i) {
        frames();
        EXPECT_EQ(hero()->getPositionX(), landedX);
        EXPECT_NEAR(hero()->getPositionY(), 40, 0.5);
        EXPECT_EQ(velocity(), eng::Vec2(0, 0));
    }

    // Presses after the miss change nothing.
    field()->btnLeft();
    EXPECT_EQ(velocity(), eng::Vec2(0, 0));

    // The hand-over comes 1.5 s (90 frames) after the miss, once.
    ASSERT_TRUE(runUntil([&] { return !scenes.empty(); }, 120));
    EXPECT_EQ(scenes[0].layer, "ResultLayer");
    EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
    EXPECT_EQ(scenes[0].frame - missFrame, 90);
    frames(120);
    EXPECT_EQ(scenes.size(), 1u);
    EXPECT_EQ(sounds, (Sounds{"fire00.wav", "fm007.wav"}));
}

// The solver plays fields on no screen: each field hears the contacts of its own world only.
TEST_F(GameplayTest, AFieldOnNoScreenHearsItsOwnLanding) {
    start(1);
    eng::RefPtr<Haikei1> other(Haikei1::create(1));
    ASSERT_TRUE(other);
    other->btnRight();
    other->btnCancel();
    for (int i = 0; i < 600 && other->getState() == FieldState::Playing; ++i)
        other->update(field_rules::kStep);
    EXPECT_EQ(other->getState(), FieldState::Missed);
    EXPECT_TRUE(other->getIsLanded());
    EXPECT_EQ(field()->getState(), FieldState::Playing);
    EXPECT_FALSE(field()->getIsLanded());
}

TEST_F(GameplayTest, BombThrowsTheHeroAwayAndMisses) {
    struct Case {
        float dx; // bomb x relative to the hero
        eng::Vec2 kick;
        bool mirrored;
    };
    for (Case c : {Case{-10, {10, 5}, true}, Case{10, {-10, 5}, false}}) {
        SCOPED_TRACE("bomb at dx " + std::to_string(c.dx));
        start(1);
        std::vector<std::string> logs;
        int sink = eng::addLogSink([&](const std::string& l) { logs.push_back(l); });
        const eng::Vec2 at = hero()->getPosition() + eng::Vec2(c.dx, 0);
        field()->createItem(ItemKind::Bomb, at.x, at.y);
        sounds.clear();
        frames();
        eng::removeLogSink(sink);
        EXPECT_EQ(velocity(), c.kick);
        EXPECT_EQ(hero()->isFlippedX(), c.mirrored);
        EXPECT_EQ(hero()->imageName(), "player_bomb.png");
        EXPECT_FALSE(hero()->getFire()->isFlippedX()) << "the jet is neither mirrored nor moved";
        EXPECT_EQ(field()->getState(), FieldState::Missed);
        EXPECT_EQ(sounds, (Sounds{"bom17_b.wav", "fm007.wav"}));
        EXPECT_EQ(particleSystems(field()), 2);
        char expected[64];
        std::snprintf(expected, sizeof expected, "bomb x:%f y:%f", at.x, at.y);
        EXPECT_NE(std::find(logs.begin(), logs.end(), expected), logs.end());
        EXPECT_FALSE(field()->getBombs().back()->isVisible());
        frames(60);
        EXPECT_EQ(sounds.size(), 2u) << "a taken bomb acts once";
    }
}

TEST_F(GameplayTest, BombAfterAClearBlastsButTheRunStaysCleared) {
    start(1);
    field()->createGoal(20); // the resting hero (y 40) is above it
    frames();
    ASSERT_EQ(field()->getState(), FieldState::Cleared);
    EXPECT_EQ(sounds, Sounds{"power32.wav"});
    EXPECT_TRUE(Manager::getInstance()->getMojiGoal()->isVisible());

    const eng::Vec2 at = hero()->getPosition() + eng::Vec2(-10, 0);
    field()->createItem(ItemKind::Bomb, at.x, at.y);
    frames();
    EXPECT_EQ(field()->getState(), FieldState::Cleared);
    EXPECT_EQ(sounds, (Sounds{"power32.wav", "bom17_b.wav"}));
    EXPECT_EQ(hero()->imageName(), "player_bomb.png");
    EXPECT_EQ(velocity(), eng::Vec2(10, 5));
    EXPECT_EQ(particleSystems(field()), 2);
    EXPECT_FALSE(Manager::getInstance()->getMojiMiss()->isVisible());

    // Cleared: every fall turns into a 35 m/s climb with no sideways speed.
    ASSERT_TRUE(runUntil([&] { return velocity().y == 35; }, 60));
    EXPECT_EQ(velocity().x, 0);
}

TEST_F(GameplayTest, OneMissWhenBombLandingAndCallsAllReportIt) {
    start(1);
    launch();
    frames(); // off the ground: a bomb just above where he will come down
    field()->createItem(ItemKind::Bomb, 160, 20);
    ASSERT_TRUE(runUntil([&] { return field()->getState() != FieldState::Playing; }));
    const long missFrame = frame;
    EXPECT_EQ(field()->getBombs().back()->getIsGet(), 1);
    frames(60); // the kick is spent, he is back on the ground
    EXPECT_NEAR(hero()->getPositionY(), 40, 0.5);
    EXPECT_FALSE(field()->getIsLanded()) << "a landing after the miss changes nothing";
    EXPECT_EQ(hero()->imageName(), "player_bomb.png");
    field()->miss();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "fm007.wav"), 1);
    ASSERT_TRUE(runUntil([&] { return !scenes.empty(); }, 120));
    EXPECT_EQ(scenes[0].frame - missFrame, 90);
    frames(120);
    EXPECT_EQ(scenes.size(), 1u);
}

TEST_F(GameplayTest, ClearHandsOverAfter1_7s) {
    start(1);
    field()->createGoal(20);
    frames();
    const long clearFrame = frame;
    ASSERT_TRUE(runUntil([&] { return !scenes.empty(); }, 120));
    EXPECT_EQ(scenes[0].frame - clearFrame, 102);
    EXPECT_EQ(scenes[0].layer, "SelectLayer");
}

} // namespace
} // namespace gameplay

namespace gameplay {
namespace {

// A snapshot carries whether the hero has left the ground: restored to a first press made
// before any world step, the resting contact that the next step finds is still no landing.
TEST_F(GameplayTest, SnapshotOfAFirstPressBeforeAnyStepRestoresNoLanding) {
    eng::Director::getInstance()->runWithScene(GameLayer::scene(1));
    field()->btnRight();
    Haikei::Snapshot s;
    ASSERT_TRUE(field()->takeSnapshot(s));
    frames(30); // off the ground by now
    ASSERT_EQ(field()->getState(), FieldState::Playing);
    field()->restoreSnapshot(s);
    frames(10);
    EXPECT_EQ(field()->getState(), FieldState::Playing);
    EXPECT_GT(hero()->getPositionY(), 60);
}

} // namespace
} // namespace gameplay
