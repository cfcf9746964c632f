/*
 * Checks which listeners a touch or key reaches, and in what order. Each listener hangs on a scene
 * node and appends to one shared log, so a test compares the whole sequence of calls after sending
 * input through the engine. The node's z order decides who is asked first, and the node must be in
 * the running scene to be asked at all.
 */
#include "EngineTest.h"

using namespace eng;

class EventsTest : public EngineTest {
  protected:
    // A node with a one-at-a-time listener that logs its name.
    Node* listening(const std::string& name, int z, bool swallow, bool claim = true) {
        Node* n = Node::create();
        scene->addChild(n, z);
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The return value claims the touch or declines it; the end of a touch goes to those that
        // claimed its beginning. Name and claim are captured by value because the listener
        // outlives this call.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            order.push_back(name);
            return claim;
        };
        l->onTouchEnded = [this, name](Touch*, Event*) { order.push_back(name + ".end"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
        // Drops the reference that create gave; from here the registration keeps the listener.
        l->release();
        return n;
    }
    std::vector<std::string> order;
};

TEST_F(EventsTest, FrontMostListenerFirstAndSwallowingStopsTheTouch) {
    listening("back", 0, false);
    listening("front", 5, true);
    // Added in the order back, front, middle, so neither the order of adding nor its reverse could
    // give the expected log.
    listening("middle", 2, false);
    engine->touch(TouchPhase::Began, 1, {10, 10});
    engine->touch(TouchPhase::Ended, 1, {10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"front", "front.end"}));
}

TEST_F(EventsTest, UnswallowedTouchGoesOnToListenersBehind) {
    listening("back", 0, false);
    listening("front", 5, false);
    engine->touch(TouchPhase::Began, 1, {10, 10});
    engine->touch(TouchPhase::Ended, 1, {10, 10});
    EXPECT_EQ(order, (std::vector<std::string>{"front", "back", "front.end", "back.end"}));
}

TEST_F(EventsTest, AllAtOnceListenerGetsWhatOneByOneListenersLeave) {
    listening("button", 5, true, /*claim=*/false); // declines: the touch goes on
    Node* layer = Node::create();
    scene->addChild(layer);
    std::vector<int> got;
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [&](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) got.push_back(t->getId());
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
    l->release();
    // Both touches arrive in one call with their ids in order, because the button in front
    // declined each of them.
    engine->touches(TouchPhase::Began, {{3, {1, 1}}, {4, {2, 2}}});
    EXPECT_EQ(got, (std::vector<int>{3, 4}));
}

TEST_F(EventsTest, ListenersOfNodesOffTheRunningSceneOrDeadGetNothing) {
    Node* n = listening("gone", 0, false);
    n->removeFromParent();
    // Never added to any scene, unlike the node above, which was in one and left it.
    Node* detached = Node::create();
    auto* l = EventListenerKeyboard::create();
    int keys = 0;
    l->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l,
                                                                                          detached);
    l->release();
    frames(1); // the pool frees the removed node and its listener with it
    engine->touch(TouchPhase::Began, 1, {10, 10});
    engine->key(6);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(keys, 0);
}
