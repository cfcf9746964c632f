/*
 * Checks object lifetimes by comparing the live count with one taken at the start of a test. A new
 * node belongs to the frame's pool, so running a frame is what drops it unless a retain, parent or
 * RefPtr holds it. Draw order and box geometry are then checked on the fixture's scene.
 */
#include "EngineTest.h"

using namespace eng;

class OwnershipTest : public EngineTest {};

TEST_F(OwnershipTest, PoolFreesWhatNobodyKeptAndSparesWhatWasKept) {
    long before = Ref::liveObjects();
    Node* dropped = Node::create();
    Node* kept = Node::create();
    kept->retain();
    Node* child = Node::create();
    scene->addChild(child);
    (void)dropped;
    EXPECT_EQ(Ref::liveObjects(), before + 3);
    frames(1);
    EXPECT_EQ(Ref::liveObjects(), before + 2)
        << "only the unkept node goes at the end of the frame";
    // The pool's reference is gone and only the retain's is left, so the release below frees the
    // node.
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(child->getParent(), scene);
    kept->release();
    EXPECT_EQ(Ref::liveObjects(), before + 1);
}

TEST_F(OwnershipTest, RefPtrHoldsItsReference) {
    long before = Ref::liveObjects();
    {
        RefPtr<Node> p(Node::create());
        frames(1);
        EXPECT_EQ(Ref::liveObjects(), before + 1);
        RefPtr<Node> copy = p;
        EXPECT_EQ(p->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Ref::liveObjects(), before);
}

TEST_F(OwnershipTest, ChildrenDrawInZOrderThenInsertionOrder) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    scene->addChild(a, 1);
    scene->addChild(b, -1);
    scene->addChild(c, 1);
    auto& sorted = scene->getSortedChildren();
    EXPECT_EQ(sorted, (std::vector<Node*>{b, a, c}));
}

TEST_F(OwnershipTest, BoundingBoxAndWorldPositionFollowAnchorScaleAndParents) {
    Sprite* parent = Sprite::create(kPicture); // 32 x 32
    parent->setAnchorPoint({0, 0});
    parent->setPosition(10, 20);
    scene->addChild(parent);
    Sprite* s = Sprite::create(kPicture);
    s->setPosition(100, 100);
    s->setScale(2);
    parent->addChild(s);
    // In the parent's space: 32 scaled by 2 is 64, centred on 100, so 68 to 132.
    Rect box = s->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), 68);
    EXPECT_FLOAT_EQ(box.getMaxY(), 132);
    EXPECT_TRUE(box.containsPoint({132, 68})) << "edges count as inside";
    // (16, 16) is the sprite's centre: 100 + 10, 100 + 20.
    EXPECT_EQ(s->convertToWorldSpace({16, 16}), Vec2(110, 120));
}
