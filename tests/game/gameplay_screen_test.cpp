// The game screen: its children, the pause dialog, progress on a clear, leaving the screen.
#include "ClearLayer.h"
#include "ResultLayer.h"
#include "SelectLayer.h"
#include "UserTable.h"
#include "gameplay_fixture.h"

namespace gameplay {
namespace {

// Looks at direct children only and returns the first match in child order, or nullptr when there
// is none.
eng::Node* childOfClass(eng::Node* parent, const std::string& cls) {
    for (eng::Node* c : parent->getChildren())
        if (c->className() == cls) return c;
    return nullptr;
}

int savedNo() {
    return UserTable::create()->getNo();
}

// Sets the progress a test starts from. It has to run before the stage is cleared, because the
// clear compares the stage with the saved number.
void saveNo(int no) {
    UserTable* u = UserTable::create();
    u->setNo(no);
    u->save();
}

TEST_F(GameplayTest, ScreenHoldsItsChildrenAtTheirPlaces) {
    start(3);
    GameLayer* g = layer();
    EXPECT_EQ(g->getStageNo(), 3);
    EXPECT_EQ(field()->getStageNo(), 3);
    struct Expect {
        const char* cls;
        int z;
        eng::Vec2 pos;
    };
    // The field and the background both start at y 80, the camera's rest position. The z-orders
    // put the background behind the field, and the HUD and the menu in front of it.
    for (Expect e : {Expect{"BackImage", -2, {0, 80}}, Expect{"Haikei1", 0, {0, 80}},
                     Expect{"Manager", 4, {0, 0}}, Expect{"Menu", 10, {277, 483}}}) {
        SCOPED_TRACE(e.cls);
        eng::Node* n = childOfClass(g, e.cls);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->getLocalZOrder(), e.z);
        EXPECT_EQ(n->getPosition(), e.pos);
    }
    eng::Node* dialog = g->getChildByTag(GameLayer::kPauseDialogTag);
    ASSERT_NE(dialog, nullptr);
    // Above the menu's 10, so the dialog covers the pause button.
    EXPECT_EQ(dialog->getLocalZOrder(), 12);
    EXPECT_EQ(dialog->getPosition(), eng::Vec2(160, 284));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->imageName(), "pause_base.png");

    // Field z-orders: ground, goal, frames, items, hero.
    Haikei* h = field();
    EXPECT_EQ(h->getPlayer()->getLocalZOrder(), -3);
    EXPECT_EQ(h->getEnergies().front()->getLocalZOrder(), -5);
    EXPECT_EQ(h->getWaku(0)->getLocalZOrder(), -6);
    EXPECT_EQ(h->getWaku(0)->getChildren().front()->imageName(), "waku_right.png");
    EXPECT_EQ(h->getGoalY(), 3000);
    // Both start at 0, which neither picture may have, so a picture that isn't found fails the
    // checks below.
    int ground = 0, goal = 0;
    for (eng::Node* c : h->getChildren()) {
        if (c->imageName() == "game_jimen.png") ground = c->getLocalZOrder();
        if (c->imageName() == "game_goal.png") goal = c->getLocalZOrder();
    }
    EXPECT_EQ(ground, -15);
    EXPECT_EQ(goal, -10);
}

// Drives the dialog through real taps rather than by calling no() and yes(), so the buttons'
// places and their response while the director is paused are tested too.
TEST_F(GameplayTest, PauseDialogButtonsAnswerWhilePaused) {
    start(1);
    engine->key(6);
    ASSERT_TRUE(eng::Director::getInstance()->isPaused());
    eng::Node* dialog = layer()->getChildByTag(GameLayer::kPauseDialogTag);
    ASSERT_TRUE(dialog->isVisible());
    auto* menu = dynamic_cast<eng::Menu*>(dialog->getChildren().front());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->getChildren().size(), 2u);
    // Half the content size is the middle in the item's own space; converting it to world space
    // gives the tap point wherever the dialog and menu lie.
    auto centre = [](eng::Node* item) {
        return item->convertToWorldSpace(
            {item->getContentSize().width / 2, item->getContentSize().height / 2});
    };
    eng::Node* noItem = menu->getChildren()[0];
    eng::Node* yesItem = menu->getChildren()[1];
    EXPECT_LT(centre(noItem).x, centre(yesItem).x) << "no on the left, yes on the right";

    frames(3);
    engine->tap(centre(noItem));
    frames(2);
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(sounds, (std::vector<std::string>{"cursor27.wav", "cursor27.wav"}))
        << "the key's click, then the answer's";

    engine->key(6);
    frames(3);
    engine->tap(centre(yesItem));
    frames(2);
    // Yes has to lift the pause as well: it belongs to the director, not to this screen, and would
    // otherwise carry over to the result screen.
    EXPECT_FALSE(eng::Director::getInstance()->isPaused());
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "ResultLayer");
    EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
    auto* result = dynamic_cast<ResultLayer*>(
        eng::Director::getInstance()->getRunningScene()->getChildren().front());
    ASSERT_NE(result, nullptr);
    // The result screen has to be told which stage was given up.
    EXPECT_EQ(result->getStageNo(), 1);
}

// Progress is the number of the highest open stage. Clearing stage 3 with 3 saved stores 4, while
// clearing stage 2 with 4 saved must not write 3 and close a stage again. After stage 20 the
// number becomes 21, one past the last stage, and a repeat leaves it there. The next screen
// depends on the stage alone, so both of those runs end on the clear screen.
TEST_F(GameplayTest, ClearRecordsProgressOnlyForTheFrontierStage) {
    struct Case {
        int stage, savedBefore, savedAfter;
        const char* next;
    };
    const Case cases[] = {
        {3, 3, 4, "SelectLayer"},   // the frontier opens the next stage
        {2, 4, 4, "SelectLayer"},   // an older stage saves nothing
        {20, 20, 21, "ClearLayer"}, // the last stage: all open, and the clear screen
        {20, 21, 21, "ClearLayer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " with no " +
                     std::to_string(c.savedBefore));
        saveNo(c.savedBefore);
        start(c.stage);
        // Called directly, without the banner's delay: the save and the change of scene must both
        // have happened before another frame runs.
        layer()->clear();
        EXPECT_EQ(savedNo(), c.savedAfter);
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, c.next);
        frames(40); // through the fade
    }
}

// Giving up during the goal banner lost the unlock: the cleared stage must stay cleared, and
// only the second change of screen is dropped.
TEST_F(GameplayTest, GivingUpAfterAClearKeepsTheUnlockAndChangesTheScreenOnce) {
    // Give up at once (the screen is gone before the hand-over is due) or just before the
    // hand-over (it comes during the fade).
    for (int wait : {0, 95}) {
        SCOPED_TRACE("gave up " + std::to_string(wait) + " frames after the clear");
        saveNo(1);
        start(1);
        // The resting hero at y 40 is already above a goal at 20, so the next frame clears the
        // stage without a launch.
        field()->createGoal(20);
        frames(); // cleared: the hand-over is 1.7 s away
        ASSERT_EQ(field()->getState(), FieldState::Cleared);
        EXPECT_EQ(savedNo(), 2) << "saved at the clear: a closed window keeps it too";
        // The hand-over is due 102 frames after the clear and the fade lasts 30. Giving up at once
        // ends the fade long before that; giving up after 95 frames leaves 7, so the hand-over
        // falls inside the fade.
        frames(wait);
        layer()->stop();
        layer()->yes();
        // Long enough for the hand-over's time to pass in both cases, so a second change of scene
        // would show up in the count.
        frames(200);
        EXPECT_EQ(savedNo(), 2);
        ASSERT_EQ(scenes.size(), 1u) << "the late hand-over must not change the scene again";
        EXPECT_EQ(scenes[0].layer, "ResultLayer");
    }
}

// The desktop's arrow keys and controller act only while this holds.
TEST_F(GameplayTest, PlayingOnlyWhileAGameScreenIsTheRunningScene) {
    EXPECT_FALSE(GameLayer::isPlaying()) << "no game screen yet";
    start(1);
    EXPECT_TRUE(GameLayer::isPlaying());
    layer()->stop();
    EXPECT_TRUE(GameLayer::isPlaying()) << "paused is still the stage";
    // The answer must change at once, before a frame of the fade has run, or input could still
    // steer a stage that is being left.
    layer()->yes();
    EXPECT_FALSE(GameLayer::isPlaying()) << "fading out to the result screen";
    frames(40);
    EXPECT_FALSE(GameLayer::isPlaying());
}

// Counts live objects after two identical visits. Each count is taken 80 frames after leaving for
// the result screen, so the same screen is alive both times and a difference means that the second
// visit left something behind.
TEST_F(GameplayTest, LeavingTheScreenFreesItAndItsInstances) {
    // Warm the texture cache, then compare a second visit against the first.
    start(5);
    layer()->goLayer(NextScreen::Result);
    frames(80); // fade, pool, and the title's pictures decoded ahead after the fade
    const long baseline = eng::Ref::liveObjects();

    eng::Director::getInstance()->replaceScene(GameLayer::scene(5), 0);
    frames(5);
    EXPECT_NE(GameLayer::getInstance(), nullptr);
    layer()->goLayer(NextScreen::Result);
    frames(80); // as above
    // The getters must give null once the screen is gone, not a pointer to a freed object.
    EXPECT_EQ(GameLayer::getInstance(), nullptr);
    EXPECT_EQ(Manager::getInstance(), nullptr);
    EXPECT_EQ(BackImage::getInstance(), nullptr);
    EXPECT_EQ(eng::Ref::liveObjects(), baseline);
}

TEST_F(GameplayTest, HudHighlightsAndBanners) {
    start(1);
    Manager* hud = Manager::getInstance();
    EXPECT_FALSE(hud->getMojiGoal()->isVisible());
    EXPECT_FALSE(hud->getMojiMiss()->isVisible());
    EXPECT_TRUE(hud->getPushRight()->isFlippedX());
    // The highlights exclude each other: the later call wins and turns the other side off.
    hud->dispLeft();
    hud->dispRight();
    EXPECT_EQ(hud->getPushLeft()->getOpacity(), 0);
    EXPECT_EQ(hud->getPushRight()->getOpacity(), 255);
    hud->dispLeft();
    EXPECT_EQ(hud->getPushLeft()->getOpacity(), 255);
    EXPECT_EQ(hud->getPushRight()->getOpacity(), 0);
    hud->hideBtn();
    EXPECT_EQ(hud->getPushLeft()->getOpacity(), 0);

    // The banner grows past its final size and comes back, so the peak is sampled on each of the
    // first 24 frames; the end value alone would not show the overshoot.
    hud->dispGoal();
    float peak = 1;
    for (int i = 0; i < 24; ++i) {
        frames();
        peak = std::max(peak, hud->getMojiGoal()->getScale());
    }
    EXPECT_GT(peak, 1.2f) << "the back-out overshoots";
    frames(60);
    EXPECT_FLOAT_EQ(hud->getMojiGoal()->getScale(), 1.2f);
    EXPECT_TRUE(hud->getMojiGoal()->isVisible());
}

TEST_F(GameplayTest, PlayerFlameAndPoses) {
    start(1);
    Player* p = hero();
    // Items are taken by the picture's box; the solver plans with its size.
    EXPECT_EQ(p->getBoundingBox().size,
              eng::Size(field_rules::kHeroWidth, field_rules::kHeroHeight));
    struct Case {
        float vy, scale;
    };
    // The flame's scale is the climbing speed divided by 22, held between 0 and 1.2: 11 gives 0.5,
    // 25 gives about 1.14, and 30 would give 1.36 but is capped. Standing or falling puts it out.
    for (Case c : {Case{-5, 0}, Case{0, 0}, Case{11, 0.5f}, Case{22, 1}, Case{25, 25.0f / 22},
                   Case{30, 1.2f}}) {
        p->firePower(c.vy);
        EXPECT_FLOAT_EQ(p->getFire()->getScale(), c.scale) << "vy " << c.vy;
    }
    // Turned the other way first, so the second call has to bring the flame back to its unmirrored
    // place.
    p->isFlip(false);
    p->isFlip(true);
    EXPECT_FLOAT_EQ(p->getFire()->getPositionX(), 7.31f);
    EXPECT_FLOAT_EQ(p->getFire()->getPositionY(), 13);
    EXPECT_FALSE(p->getFire()->isFlippedX());
    EXPECT_EQ(p->getFire()->getLocalZOrder(), -1);
    p->clearJump();
    EXPECT_EQ(p->imageName(), "player_jump.png");
    EXPECT_FLOAT_EQ(p->getFire()->getScale(), 1.2f);

    Energy* bomb = Energy::create(ItemKind::Bomb);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->imageName(), "game_energy_3.png");
    EXPECT_EQ(bomb->getType(), ItemKind::Bomb);
    // The second call must change nothing: the value is a taken mark, not a count.
    bomb->pickUp();
    bomb->pickUp();
    EXPECT_EQ(bomb->getIsGet(), 1);
    EXPECT_FALSE(bomb->isVisible());
}

} // namespace
} // namespace gameplay
