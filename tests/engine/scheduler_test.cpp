/*
 * Steps a scene frame by frame and counts the calls that reach a node, to pin down when delayed
 * callbacks and per-frame updates run as the director pauses or the node joins and leaves the
 * scene.
 */
#include "EngineTest.h"

using namespace eng;

class SchedulerTest : public EngineTest {};

namespace {
struct Counter : Node {
    int updates = 0;
    void update(float) override { ++updates; }
    static Counter* make() {
        auto* c = new Counter();
        c->autorelease();
        return c;
    }
};
} // namespace

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelayAndNeverWhilePaused) {
    Node* n = Node::create();
    scene->addChild(n);
    int fired = 0;
    n->scheduleOnce([&](float) { ++fired; }, 1.5f, "missE");
    // At 1/60 s a frame, 89 frames make about 1.483 s; the zero-time frame after the resume adds
    // nothing, so the one after it is the 90th and reaches 1.5 s.
    frames(89);
    EXPECT_EQ(fired, 0);
    Director::getInstance()->pause();
    frames(100);
    EXPECT_EQ(fired, 0) << "a paused director must hold callbacks back";
    Director::getInstance()->resume();
    frames(1); // zero time
    EXPECT_EQ(fired, 0);
    frames(1);
    EXPECT_EQ(fired, 1);
    frames(200);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, UpdatesRunOnlyWhileTheNodeIsOnTheRunningScene) {
    Counter* c = Counter::make();
    // Holds a reference of its own, so the counter can still be read after removeFromParent()
    // drops the scene's.
    RefPtr<Counter> keep(c);
    c->scheduleUpdate();
    frames(3);
    EXPECT_EQ(c->updates, 0) << "not on a scene yet";
    scene->addChild(c);
    frames(3);
    EXPECT_EQ(c->updates, 3);
    c->removeFromParent(); // cleanup unschedules
    frames(3);
    EXPECT_EQ(c->updates, 3);
}

TEST_F(SchedulerTest, RemovingANodeFromItsOwnCallbackIsSafe) {
    Node* n = Node::create();
    scene->addChild(n);
    bool ran = false;
    n->scheduleOnce(
        [&, n](float) {
            n->removeFromParent();
            ran = true;
        },
        0.1f, "k");
    frames(20);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(scene->getChildren().empty());
}
