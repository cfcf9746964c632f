/*
 * Drives the shared Director through scene changes, pausing and view scaling, with time advanced
 * by counted headless frames of a sixtieth of a second. A replaced scene takes input at once but
 * is drawn only from the middle of the fade, so the tests tell the running scene from the shown
 * one.
 */
#include "EngineTest.h"
#include <SDL.h>

using namespace eng;

class DirectorTest : public EngineTest {};

TEST_F(DirectorTest, FadeSwapsTheSceneHalfwayAndEndsAfterItsTime) {
    Scene* next = Scene::create();
    // Keeps the outgoing scene alive, since isRunning is still read from it after the fade has
    // dropped it.
    RefPtr<Scene> old(scene);
    Director* d = Director::getInstance();
    d->replaceScene(next, 0.5f);
    EXPECT_EQ(d->getRunningScene(), next) << "input goes to the new scene at once";
    frames(14); // 0.233 s
    EXPECT_EQ(d->getShownScene(), scene);
    frames(2); // 0.267 s
    EXPECT_EQ(d->getShownScene(), next);
    EXPECT_TRUE(d->isTransitioning());
    frames(14); // 0.5 s
    EXPECT_FALSE(d->isTransitioning());
    EXPECT_FALSE(scene->isRunning()) << "the old scene has left";
}

TEST_F(DirectorTest, FadeGoesThroughBlack) {
    Sprite* s = Sprite::create(kPicture);
    s->setAnchorPoint({0, 0});
    s->setScale(10);
    scene->addChild(s);
    Director::getInstance()->replaceScene(Scene::create(), 0.5f);
    frames(15); // the darkest moment
    // The TempDir lasts only for this statement, so the picture is named beside its directory and
    // the test removes it itself.
    std::string shot = (testing_support::TempDir().path() + ".png");
    ASSERT_TRUE(engine->screenshot(shot));
    eng::RefPtr<Image> img(Image::create());
    img->release();
    ASSERT_TRUE(img->initWithImageFile(shot));
    eng::Color4B px = img->getPixel(0, 0);
    EXPECT_LT(px.r + px.g + px.b, 30);
    std::remove(shot.c_str());
}

TEST_F(DirectorTest, PauseSlowsDrawingToFourFramesASecondAndResumeRestoresTheInterval) {
    Director* d = Director::getInstance();
    d->setAnimationInterval(1.0 / 60);
    d->pause();
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 0.25);
    d->resume();
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    // The first step after a resume is zero, so the time spent paused never reaches the game.
    EXPECT_EQ(d->nextDelta(1.0f / 60), 0.0f);
    EXPECT_EQ(d->nextDelta(1.0f / 60), 1.0f / 60);
}

TEST_F(DirectorTest, ShowAllKeepsTheWholeDesignAreaWithBars) {
    View v("v", Size(1080, 2400)); // taller than 320:568
    v.setDesignResolutionSize(320, 568, ResolutionPolicy::ShowAll);
    // Width limits the scale: 1080/320 is 3.375 against 2400/568, about 4.23. The picture is then
    // 1917 pixels high, leaving 483 for the bars.
    EXPECT_FLOAT_EQ(v.getScale(), 1080.0f / 320);
    Rect vp = v.getViewportRect();
    EXPECT_FLOAT_EQ(vp.origin.x, 0);
    EXPECT_GT(vp.origin.y, 0) << "bars above and below";
    EXPECT_EQ(v.getVisibleSize(), Size(320, 568));
    Vec2 bottomLeft = v.frameToDesign({0, vp.origin.y + vp.size.height});
    EXPECT_NEAR(bottomLeft.x, 0, 1e-3);
    EXPECT_NEAR(bottomLeft.y, 0, 1e-3);
}
