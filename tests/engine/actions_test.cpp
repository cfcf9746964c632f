/*
 * Runs timed actions on nodes in a headless engine and checks the node's state after a chosen
 * number of frames. Each test adds a node to the fixture's scene, starts an action on it and moves
 * time on with frames(), at 60 frames a second. An action's first tick is at time zero, so N
 * frames make N - 1 steps. Values on the way are compared with a tolerance, end values exactly,
 * because an action must land on its target.
 */
#include "EngineTest.h"
#include <cmath>

using namespace eng;

class ActionsTest : public EngineTest {};

TEST_F(ActionsTest, ScaleToReachesExactEndValue) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(ScaleTo::create(0.4f, 1.2f));
    frames(12); // 0.2 s: halfway
    // 12 frames are 11 steps, or 0.183 s of 0.4 s: a scale of about 1.092, within the tolerance.
    EXPECT_NEAR(n->getScale(), 1.1f, 0.01f);
    frames(40);
    EXPECT_EQ(n->getScale(), 1.2f);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, EaseBackOutOvershootsThenSettles) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(EaseBackOut::create(ScaleTo::create(0.4f, 1.2f)));
    float peak = 1;
    std::vector<float> seen;
    // The action needs 24 steps, so the last of 30 samples is taken after it has ended.
    for (int i = 0; i < 30; ++i) {
        frames(1);
        seen.push_back(n->getScale());
        peak = std::max(peak, n->getScale());
    }
    EXPECT_GT(peak, 1.2f) << "back-out must overshoot its target";
    EXPECT_EQ(seen.back(), 1.2f);
    // The curve itself: 0 at the start, 1 at the end, about 1.1 at its peak near t = 0.6.
    EXPECT_FLOAT_EQ(EaseBackOut::curve(0), 0);
    EXPECT_FLOAT_EQ(EaseBackOut::curve(1), 1);
    EXPECT_NEAR(EaseBackOut::curve(0.6f), 1.0994f, 0.001f);
}

TEST_F(ActionsTest, JumpByFollowsParabolaAndEndsExactlyAtStartPlusDelta) {
    Node* n = Node::create();
    n->setPosition(100, 121);
    scene->addChild(n);
    n->runAction(JumpBy::create(1.5f, Vec2(60, 85), 200, 1));
    frames(46); // first tick is t = 0, so 45 more steps make t = 0.5
    EXPECT_NEAR(n->getPositionX(), 130, 0.01f);
    // Halfway: the start, the full jump height of 200 and half of the 85 rise.
    EXPECT_NEAR(n->getPositionY(), 121 + 200 + 42.5f, 0.01f);
    frames(60);
    EXPECT_EQ(n->getPosition(), Vec2(160, 206));
}

TEST_F(ActionsTest, SequenceRunsPartsInOrderAndCallsOnce) {
    Node* n = Node::create();
    n->setPosition(100, 121);
    scene->addChild(n);
    int calls = 0;
    Vec2 atCall;
    n->runAction(Sequence::create(JumpBy::create(1.5f, Vec2(60, 85), 200, 1), CallFunc::create([&] {
                                      ++calls;
                                      atCall = n->getPosition();
                                  }),
                                  JumpBy::create(1.3f, Vec2(60, 500), 700, 1)));
    // Both jumps take 2.8 s, or 168 steps.
    frames(200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(atCall, Vec2(160, 206));
    // The second jump starts where the first one ended, at (160, 206).
    EXPECT_EQ(n->getPosition(), Vec2(220, 706));
}

TEST_F(ActionsTest, ActionsStandStillWhilePausedAndDieWithTheirNode) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(ScaleTo::create(1.0f, 2));
    frames(10);
    float before = n->getScale();
    Director::getInstance()->pause();
    frames(30);
    EXPECT_EQ(n->getScale(), before);
    Director::getInstance()->resume();
    frames(1); // the first frame after a resume advances time by zero
    EXPECT_EQ(n->getScale(), before);
    frames(1);
    EXPECT_GT(n->getScale(), before);
    n->removeFromParent();
    frames(1);
    EXPECT_EQ(Director::getInstance()->getActionManager()->size(), 0u);
}
