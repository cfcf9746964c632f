// The sky's two halves are held only near the view: decoded ahead of the climb, drawn as the one
// stacked picture they always were, and let go once the view is far from them.
#include "gameplay_fixture.h"

namespace gameplay {
namespace {

using testing_support::readText;

BackImage* sky() {
    return BackImage::getInstance();
}
bool held(int half) {
    return sky()->getHalf(half) != nullptr;
}
bool cached(int half) {
    return eng::TextureCache::getInstance().contains(BackImage::halfFile(half));
}

// A sprite of its own copy of the picture, made in one piece, not through the cache.
eng::Sprite* decodedAnew(const std::string& file) {
    eng::RefPtr<eng::Image> img(eng::Image::create());
    img->release();
    if (!img->initWithImageFile(eng::FileUtils::getInstance().fullPathForFilename(file)))
        return nullptr;
    return eng::Sprite::createWithTexture(eng::Texture::createWithImage(img.get()));
}

TEST_F(GameplayTest, SkyHalvesAreHeldOnlyNearTheViewAndDrawnAsBefore) {
    // Stage 3's goal (3000) stops the camera short of the upper half (seen from about 3500),
    // though within a screen of it.
    start(3);
    launch();
    frames();
    placeHeroAfterStep(2700, 30);
    for (int i = 0; i < 60 && field()->getState() == FieldState::Playing; ++i) {
        frames();
        setVelocity(0, 30);
        ASSERT_FALSE(cached(1)) << "frame " << frame;
        ASSERT_TRUE(held(0));
    }
    ASSERT_EQ(field()->getState(), FieldState::Cleared);

    // With no goal in the way, the climb decodes the upper half before it is made, and makes
    // it before its edge comes on screen.
    start(1);
    field()->createGoal(1e6f);
    launch();
    frames();
    placeHeroAfterStep(2500, 30);
    long decodedAt = -1, madeAt = -1, seenAt = -1;
    while (seenAt < 0 && frame < 400) {
        frames();
        setVelocity(0, 30);
        if (decodedAt < 0 && cached(1)) decodedAt = frame;
        if (madeAt < 0 && held(1)) madeAt = frame;
        if (sky()->getPositionY() + 999 < 568) seenAt = frame;
    }
    ASSERT_GT(seenAt, 0);
    EXPECT_LT(decodedAt, madeAt) << "made from the decode ahead, not decoded on its frame";
    EXPECT_LT(madeAt, seenAt);

    // The seam in mid-screen: the halves (the upper one copied in bands) draw the same pixels
    // as the old stacked sprites.
    placeHeroAfterStep(5000, 30);
    frames();
    const float y = sky()->getPositionY();
    ASSERT_LT(y + 999, 450);
    ASSERT_GT(y + 999, 100);
    for (eng::Node* c : layer()->getChildren()) c->setVisible(c == sky());
    ASSERT_TRUE(engine->screenshot(data->file("halves.png")));
    eng::Sprite* before = decodedAnew(BackImage::halfFile(0));
    eng::Sprite* upper = decodedAnew(BackImage::halfFile(1));
    ASSERT_TRUE(before && upper);
    before->setAnchorPoint({0, 0});
    before->setPosition(0, y);
    upper->setAnchorPoint({0, 0});
    upper->setPosition(0, 999);
    before->addChild(upper);
    layer()->addChild(before, -2);
    sky()->setVisible(false);
    ASSERT_TRUE(engine->screenshot(data->file("stacked.png")));
    upper->setVisible(false);
    ASSERT_TRUE(engine->screenshot(data->file("lower_only.png")));
    const std::string halves = readText(data->file("halves.png"));
    EXPECT_TRUE(halves == readText(data->file("stacked.png"))) << "not the stacked picture";
    EXPECT_FALSE(halves == readText(data->file("lower_only.png"))) << "the upper half is not drawn";
    layer()->removeChild(before);
    frames(); // the copies and their hold on the pictures are gone

    // Far from the view, a half and its pixels go; near it again, it is back.
    struct Case {
        float y;
        bool lower, upper;
    };
    for (Case c : {Case{80, true, false}, Case{-1800, false, true}, Case{-600, true, true}}) {
        SCOPED_TRACE("sky at " + std::to_string(c.y));
        sky()->setPositionY(c.y);
        EXPECT_EQ(held(0), c.lower);
        EXPECT_EQ(cached(0), c.lower);
        EXPECT_EQ(held(1), c.upper);
        EXPECT_EQ(cached(1), c.upper);
    }
}

// The sky looks at the cache again only when something has come into it since a half went:
// both ways a let-go half's picture can still be there must still end with it gone.
TEST_F(GameplayTest, ALetGoHalfIsDroppedWhenItsDecodeArrivesOrItsOtherHolderLetsGo) {
    start(1);
    field()->createGoal(1e6f); // the upper half within reach; the hero rests, the view stays
    // Within decoding reach of the upper half, then far from it before the decode is in.
    sky()->setPositionY(-322);
    sky()->setPositionY(80);
    ASSERT_FALSE(cached(1));
    ASSERT_TRUE(runUntil([] { return cached(1); }, 60)) << "the decode ahead never came in";
    sky()->setPositionY(80); // the next look, from the same place
    EXPECT_FALSE(cached(1)) << "a decode that came in after the let-go stays";

    // Another sprite holds the lower half's picture while the view is away from it.
    sky()->setPositionY(-1800);
    ASSERT_FALSE(cached(0));
    eng::RefPtr<eng::Sprite> other(eng::Sprite::create(BackImage::halfFile(0)));
    ASSERT_TRUE(other);
    frames(); // the new texture's own autorelease goes
    sky()->setPositionY(-1801);
    ASSERT_FALSE(held(0));
    ASSERT_TRUE(cached(0));
    other->setTexture(nullptr);
    sky()->setPositionY(-1802);
    EXPECT_FALSE(cached(0)) << "kept after its other holder let go";
}

} // namespace
} // namespace gameplay
