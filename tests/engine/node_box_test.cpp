#include "EngineTest.h"
#include <algorithm>

using namespace eng;

namespace {

// The box as the node's transform places its four corners.
Rect cornersBox(const Node& n) {
    Affine t = n.getNodeToParentTransform();
    Size s = n.getContentSize();
    Vec2 p[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}),
                 t.apply({s.width, s.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

class NodeBox : public EngineTest {};

TEST_F(NodeBox, BoundingBoxIsWhereTheTransformPutsTheCorners) {
    struct Case {
        float x, y, ax, ay, sx, sy, rotation;
    };
    const Case cases[] = {
        {160.3f, 283.7f, 0.5f, 0.5f, 1, 1, 0}, // the hero: centred, unscaled
        {10, -40.1f, 0, 1, 2.5f, 0.3f, 0},     // scaled, anchored at a corner
        {77.7f, 12.9f, 0.5f, 0, -1, 1, 0},     // mirrored by a negative scale
        {-3, 5, 0.25f, 0.75f, 1.5f, -2, 0},    // upside down
        {100, 200, 0.5f, 0.5f, 1, 1, 90},      // rotated: the general path
        {100, 200, 0.2f, 0.6f, 1.3f, 0.7f, 33.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        RefPtr<Node> n(Node::create());
        n->setContentSize(Size(37.3f, 81.9f));
        n->setPosition(c.x, c.y);
        n->setAnchorPoint({c.ax, c.ay});
        n->setScaleX(c.sx);
        n->setScaleY(c.sy);
        n->setRotation(c.rotation);
        Rect got = n->getBoundingBox(), want = cornersBox(*n);
        // Exactly: items are taken by containment at the box's very edge.
        EXPECT_EQ(got.origin.x, want.origin.x);
        EXPECT_EQ(got.origin.y, want.origin.y);
        EXPECT_EQ(got.size.width, want.size.width);
        EXPECT_EQ(got.size.height, want.size.height);
    }
}
