/*
 * Drives menus with simulated touches and taps sent through the engine, and checks the item's
 * look, its callback count and its layout. The items count into an int owned by the test, so a
 * missing call and a repeated one both show.
 */
#include "EngineTest.h"

using namespace eng;

class MenuTest : public EngineTest {
  protected:
    // The item's callback keeps the pointer, so the counter must outlive any touch that can reach
    // the item. Both looks share one picture, and the opacity of 180 tells the pressed one apart.
    MenuItem* button(int* calls) {
        Sprite* normal = Sprite::create(kPicture);
        Sprite* pressed = Sprite::create(kPicture);
        pressed->setOpacity(180);
        return MenuItem::create(normal, pressed, [calls](Node*) { ++*calls; });
    }
};

TEST_F(MenuTest, PressedLookWhileHeldAndOneCallbackOnReleaseInside) {
    int calls = 0;
    MenuItem* item = button(&calls);
    Menu* menu = Menu::create(item);
    menu->setPosition(100, 100);
    scene->addChild(menu);
    engine->touch(TouchPhase::Began, 1, {105, 95});
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_EQ(item->getSelectedImage()->getOpacity(), 180);
    EXPECT_EQ(calls, 0);
    engine->touch(TouchPhase::Ended, 1, {105, 95});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(item->getSelectedImage()->isVisible());
}

TEST_F(MenuTest, ReleaseOutsideCallsNothing) {
    int calls = 0;
    MenuItem* item = button(&calls);
    Menu* menu = Menu::create(item);
    menu->setPosition(100, 100);
    scene->addChild(menu);
    engine->touch(TouchPhase::Began, 1, {100, 100});
    // The touch keeps its id of 1 and ends 100 away on both axes, well clear of a 32-wide item.
    engine->touch(TouchPhase::Moved, 1, {200, 200});
    engine->touch(TouchPhase::Ended, 1, {200, 200});
    EXPECT_EQ(calls, 0);
}

TEST_F(MenuTest, HorizontalAlignmentCentresItemsWithPadding) {
    int calls = 0;
    MenuItem* a = button(&calls);
    MenuItem* b = button(&calls);
    MenuItem* c = button(&calls);
    Menu* menu = Menu::create(a, b, c);
    // Neighbouring centres lie 32 + 6 = 38 apart: the row starts at -54, and half an item further
    // is -38.
    menu->alignItemsHorizontallyWithPadding(6);
    // 3 x 32 + 2 x 6 = 108 wide, centred on the menu's origin.
    EXPECT_FLOAT_EQ(a->getPositionX(), -38);
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
    EXPECT_FLOAT_EQ(c->getPositionX(), 38);
}

TEST_F(MenuTest, HiddenMenuDoesNotAnswer) {
    int calls = 0;
    Node* dialog = Node::create();
    // Only the parent is hidden; the menu's own flag is untouched, so the menu has to heed its
    // ancestors.
    dialog->setVisible(false);
    scene->addChild(dialog);
    Menu* menu = Menu::create(button(&calls));
    menu->setPosition(100, 100);
    dialog->addChild(menu);
    engine->tap({100, 100});
    EXPECT_EQ(calls, 0);
    dialog->setVisible(true);
    // The same tap now counts, which shows that the zero before came from the hiding and not from
    // a missed position.
    engine->tap({100, 100});
    EXPECT_EQ(calls, 1);
}
