// The result screen: its layout, the host's extra views around it, and its three ways out.
#include "Constants.h"
#include "GameLayer.h"
#include "ResultLayer.h"
#include "screens_fixture.h"

namespace screens {
namespace {

// Shows the result screen for a given stage and checks its layout, its host calls and where each
// way out leads. showResult() writes a known record first, then builds the screen and keeps the
// layer and its menu for the tests. Calls made while building land in builtCalls and later ones in
// calls, which separates showing the extra views from hiding them.
class ResultTest : public ScreensTest {
  protected:
    void showResult(int stage) {
        // The saved 9 differs from the stages the tests pass in, so a game that starts on stage 7
        // took it from the result screen and not from the record.
        saveRecord(9, 2);
        show(ResultLayer::scene(stage));
        result = dynamic_cast<ResultLayer*>(screen());
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(ResultLayer::getInstance(), result);
        menu = childrenOfClass(result, "Menu").at(0);
    }

    eng::Node* noItem() const { return menu->getChildren().at(0); }
    eng::Node* yesItem() const { return menu->getChildren().at(1); }

    ResultLayer* result = nullptr;
    eng::Node* menu = nullptr;
};

TEST_F(ResultTest, BackgroundThenNoAndYesSideBySideAndTheHostShowsItsViews) {
    showResult(7);
    EXPECT_EQ(builtCalls, (std::vector<HostCall>{{"showExtraViews", {}}}));
    EXPECT_TRUE(builtSounds.empty());
    const auto& kids = result->getChildren();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->imageName(), "result_back.png");
    EXPECT_EQ(kids[0]->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(kids[0]->getPosition(), eng::Vec2(160, 0));
    EXPECT_EQ(kids[1], menu);
    EXPECT_EQ(menu->getPosition(), eng::Vec2(160, 240));
    EXPECT_EQ(itemImage(noItem()), "result_btn_no.png");
    EXPECT_EQ(itemImage(yesItem()), "result_btn_yes.png");
    const eng::Rect no = noItem()->getBoundingBox(), yes = yesItem()->getBoundingBox();
    EXPECT_FLOAT_EQ(yes.getMinX() - no.getMaxX(), 10);
    // Item boxes are in the menu's coordinates, where 0 is its centre. Two items 100 wide would
    // span -105 to -5 and 5 to 105.
    EXPECT_FLOAT_EQ(no.getMinX(), -yes.getMaxX()) << "the pair centred on the menu";
}

TEST_F(ResultTest, EveryExitClicksHidesTheViewsAndFades) {
    struct Case {
        const char* how;
        const char* leadsTo;
    } cases[] = {{"no", "TitleLayer"},
                 {"yes", "GameLayer"},
                 {"back key", "TitleLayer"},
                 {"any key", "TitleLayer"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        showResult(7);
        const std::string how = c.how;
        if (how == "no")
            tapOn(noItem());
        else if (how == "yes")
            tapOn(yesItem());
        else
            engine->key(how == "back key" ? 6 : static_cast<int>(eng::KeyCode::Enter));
        // A key press has had no frame yet, while tapOn() has already run one. The extra frame for
        // taps also shows that nothing fires twice.
        frames(1);
        EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
        EXPECT_EQ(calls, (std::vector<HostCall>{{"hideExtraViews", {}}}));
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, c.leadsTo);
        EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
        if (how == "yes") {
            ASSERT_NE(GameLayer::getInstance(), nullptr);
            EXPECT_EQ(GameLayer::getInstance()->getStageNo(), 7) << "the same stage again";
        }
        EXPECT_EQ(savedNo(), 9) << "the result screen saves nothing";
    }
}

TEST_F(ResultTest, WorksWithoutAHost) {
    // Comes before showResult() because the screen calls the host while it is being shown; the tap
    // then takes the exit that would hide the views.
    eng::Host::install(nullptr);
    showResult(3);
    tapOn(yesItem());
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "GameLayer");
    EXPECT_EQ(GameLayer::getInstance()->getStageNo(), 3);
}

} // namespace
} // namespace screens
