// The title screen: its layout, what each button does, the back key and the review prompt.
#include "Constants.h"
#include "GameLayer.h"
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "VisitUtil.h"
#include "screens_fixture.h"

namespace screens {
namespace {

// Checks the title screen's layout, the effect of each button, the back key and the prompt that
// depends on the visit count. showTitle() saves the count before it builds the screen, since that
// count decides whether the prompt is added as a fifth child. Tests reach buttons by menu and item
// index through menus(), and look in the fixture's recorders for the sound, scene start or host
// call that followed.
class TitleTest : public ScreensTest {
  protected:
    // The default count of 2 brings up no prompt, so the buttons are free to take taps and the
    // layer has four children.
    void showTitle(int visitCnt = 2) {
        saveRecord(1, visitCnt);
        show(TitleLayer::scene());
        title = dynamic_cast<TitleLayer*>(screen());
        ASSERT_NE(title, nullptr);
        ASSERT_EQ(TitleLayer::getInstance(), title);
    }

    /// The menus in the order added: the start menu, then the row.
    std::vector<eng::Node*> menus() const { return childrenOfClass(title, "Menu"); }

    TitleLayer* title = nullptr;
};

TEST_F(TitleTest, PictureStartMenuRowPanelInThatOrderAtTheirPlaces) {
    showTitle();
    const auto& kids = title->getChildren();
    ASSERT_EQ(kids.size(), 4u) << "picture, start menu, row, icon panel; no prompt at count 2";
    EXPECT_EQ(kids[0]->imageName(), "title_back.png");
    EXPECT_EQ(kids[0]->getPosition(), eng::Vec2(160, 0));
    EXPECT_EQ(kids[0]->getAnchorPoint(), eng::Vec2(0.5f, 0));
    EXPECT_EQ(kids[1]->className(), "Menu");
    EXPECT_EQ(kids[2]->className(), "Menu");
    EXPECT_EQ(kids[3]->className(), "IconAd");

    eng::Node* start = kids[1];
    EXPECT_EQ(start->getPosition(), eng::Vec2(160, 232));
    ASSERT_EQ(start->getChildren().size(), 1u);
    EXPECT_EQ(itemImage(start->getChildren()[0]), "title_btn_start.png");

    eng::Node* row = kids[2];
    EXPECT_EQ(row->getPosition(), eng::Vec2(160, 153));
    const auto& items = row->getChildren();
    ASSERT_EQ(items.size(), 3u);
    const char* images[] = {"title_btn_help.png", "title_btn_other.png", "title_btn_tweete.png"};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(itemImage(items[i]), images[i]);
    // Edge to edge 6 apart, and the row as a whole centred on the menu.
    for (size_t i = 0; i + 1 < 3; ++i) {
        // Both boxes are in the row menu's coordinates, so they can be compared directly, and the
        // symmetry check below is about the menu's own position.
        const eng::Rect a = items[i]->getBoundingBox(), b = items[i + 1]->getBoundingBox();
        EXPECT_FLOAT_EQ(b.getMinX() - a.getMaxX(), 6) << i;
    }
    EXPECT_FLOAT_EQ(items[0]->getBoundingBox().getMinX(), -items[2]->getBoundingBox().getMaxX());
    EXPECT_TRUE(builtSounds.empty());
}

TEST_F(TitleTest, EveryButtonClicksOnceThenActs) {
    // Read from the settings and not written out, so the test holds for whatever page is
    // configured.
    const std::string devPage = eng::Settings::getInstance().get("developer_page_url");
    struct Case {
        int menu, item;
        const char* leadsTo; // "" when the title stays
        std::vector<HostCall> host;
    } cases[] = {
        {0, 0, "SelectLayer", {}},
        {1, 0, "HelpLayer", {}},
        {1, 1, "", {{"openPage", {devPage}}}},
        {1, 2, "", {{"share", {SHARE_TEXT_TITLE, "Retina/twitter_title.png"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("button ") + std::to_string(c.menu) + "/" +
                     std::to_string(c.item));
        // Built anew for every case, because some buttons leave the title; show() also empties the
        // recorders, so the click count starts from zero.
        showTitle();
        tapOn(menus()[c.menu]->getChildren()[c.item]);
        EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
        EXPECT_EQ(calls, c.host);
        // Tests the first character: the empty string starts with its terminator, which is zero,
        // and so takes the branch where the title stays.
        if (*c.leadsTo) {
            ASSERT_EQ(scenes.size(), 1u);
            EXPECT_EQ(scenes[0].layer, c.leadsTo);
            EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
        } else {
            EXPECT_TRUE(scenes.empty());
            EXPECT_EQ(screen(), title) << "the title stays on display";
        }
    }
}

TEST_F(TitleTest, UnknownCodeOnlyClicks) {
    showTitle();
    // Called directly, since the value 99 belongs to no button that could be tapped. The click
    // comes before the choice of action, so it sounds even here.
    title->touchBtn(static_cast<TitleLayer::Button>(99)); // no button of the title
    frames(1);
    EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(scenes.empty());
}

TEST_F(TitleTest, ReviewPromptLiesOverEverythingOnlyAtTheTriggerCounts) {
    // 3 lies just below the first trigger. 16 is a multiple of four without a prompt, which tells
    // the fixed counts 4, 8 and 12 from a rule of every fourth visit.
    for (int count : {3, 4, 8, 12, 16}) {
        SCOPED_TRACE(count);
        showTitle(count);
        const bool due = count == 4 || count == 8 || count == 12;
        const auto& kids = title->getChildren();
        ASSERT_EQ(kids.size(), due ? 5u : 4u);
        EXPECT_EQ(kids[3]->className(), "IconAd");
        if (!due) continue;
        EXPECT_EQ(kids.back()->className(), "VisitUtil");

        // The prompt takes the touches meant for the buttons under it.
        tapOn(menus()[0]->getChildren()[0]);
        // The start button would change the scene and the share button would call the host, so the
        // two taps together cover both kinds of effect.
        tapOn(menus()[1]->getChildren()[2]);
        EXPECT_TRUE(sounds.empty());
        EXPECT_TRUE(scenes.empty());
        EXPECT_TRUE(calls.empty());
    }
}

// With the prompt up, since the prompt must not take the keys.
TEST_F(TitleTest, BackKeyQuitsSilentlyOtherKeysDoNothing) {
    showTitle(4);
    ASSERT_EQ(title->getChildren().back()->className(), "VisitUtil");
    engine->key(static_cast<int>(eng::KeyCode::Space));
    frames(1);
    // Checked before the back key is sent, so the ending seen afterwards can only come from that
    // key.
    EXPECT_FALSE(eng::Director::getInstance()->isEnding());
    engine->key(6);
    EXPECT_TRUE(eng::Director::getInstance()->isEnding());
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(scenes.empty());
}

TEST_F(TitleTest, EachVisitBuildsANewTitleAndPanel) {
    showTitle();
    // Held, so that a new screen cannot take the old one's address.
    eng::RefPtr<eng::Node> first(title), firstPanel(title->getChildren()[3]);
    tapOn(menus()[0]->getChildren()[0]);
    // 40 frames are about 0.67 s, longer than the 0.5 s fade, so the change to stage select is
    // over before the back key is pressed.
    frames(40);
    ASSERT_EQ(screen()->className(), "SelectLayer");
    engine->key(6);
    frames(1);
    // Two starts are recorded by now, stage select and then the title, because nothing has emptied
    // the recorder since showTitle(); the last one is the return.
    ASSERT_EQ(scenes.back().layer, "TitleLayer");
    auto* again = dynamic_cast<TitleLayer*>(screen());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first.get());
    // The first title is still alive through the RefPtr, so getInstance() has to follow the newest
    // title and not merely the one that exists.
    EXPECT_EQ(TitleLayer::getInstance(), again);
    EXPECT_EQ(again->getChildren()[3]->className(), "IconAd");
    EXPECT_NE(again->getChildren()[3], firstPanel.get());
}

} // namespace
} // namespace screens
