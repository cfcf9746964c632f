// Stage select: which slots open for a saved `no`, their numbers, taps, and the ways back.
#include "Constants.h"
#include "GameLayer.h"
#include "SelectLayer.h"
#include "screens_fixture.h"
#include <map>

namespace screens {
namespace {

// Checks stage select by reading the grid back from the layer's children and by tapping it.
// showSelect() saves a `no`, builds the screen from it and keeps the layer; slots() then turns the
// children into a map from centre to Slot, so tests find a stage by its place. The node pointers
// in a Slot are borrowed from the screen on display and must be fetched again after each
// showSelect().
struct Slot {
    std::string image;       // button picture, or the key picture
    eng::Node* tapTarget;    // the button item, or the key sprite
    eng::LabelAtlas* number; // null for a key
};

class SelectTest : public ScreensTest {
  protected:
    void showSelect(int no) {
        saveRecord(no, 2);
        show(SelectLayer::scene());
        select = dynamic_cast<SelectLayer*>(screen());
        ASSERT_NE(select, nullptr);
    }

    /// The slots by the centre they sit on, read back from the screen's children.
    std::map<std::pair<int, int>, Slot> slots() const {
        std::map<std::pair<int, int>, Slot> out;
        for (eng::Node* c : select->getChildren()) {
            // A button's menu and a key sprite both sit on the slot's centre, so one position
            // serves as the map key for either kind.
            const eng::Vec2 p = c->getPosition();
            const std::pair<int, int> at{static_cast<int>(p.x), static_cast<int>(p.y)};
            // The back button is a menu with one item too, so only its picture tells it from an
            // open slot.
            if (c->className() == "Menu" && c->getChildren().size() == 1 &&
                itemImage(c->getChildren()[0]) != "btn_back.png") {
                eng::Node* item = c->getChildren()[0];
                eng::LabelAtlas* label = nullptr;
                for (eng::Node* k : item->getChildren())
                    if (auto* l = dynamic_cast<eng::LabelAtlas*>(k)) label = l;
                // Two slots on the same centre would overwrite each other here, so the grid's size
                // of 20 also proves that no two overlap.
                out[at] = {itemImage(item), item, label};
            } else if (c->imageName() == "select_btn_key.png") {
                out[at] = {c->imageName(), c, nullptr};
            }
        }
        return out;
    }

    SelectLayer* select = nullptr;
};

TEST_F(SelectTest, GridFollowsTheSavedStage) {
    // The edges of progress: 1 opens a single stage, 20 makes the last one red, and 21 lies past
    // the last stage, so all twenty are blue and none is red.
    for (int no : {1, 5, 20, 21}) {
        SCOPED_TRACE("no = " + std::to_string(no));
        showSelect(no);
        auto grid = slots();
        ASSERT_EQ(grid.size(), 20u);
        for (int s = 1; s <= 20; ++s) {
            SCOPED_TRACE("stage " + std::to_string(s));
            // Four columns, filled left to right and then downwards. Stage 7 has c = 2 and r = 1,
            // so its centre is 51 + 146 = 197 across and 408 - 73 = 335 up.
            const int c = (s - 1) % 4, r = (s - 1) / 4;
            auto it = grid.find({51 + 73 * c, 408 - 73 * r});
            ASSERT_NE(it, grid.end());
            const Slot& slot = it->second;
            const char* want = s < no    ? "select_btn_blue.png"
                               : s == no ? "select_btn_red.png"
                                         : "select_btn_key.png";
            EXPECT_EQ(slot.image, want);
            if (s > no) {
                EXPECT_EQ(slot.number, nullptr);
                continue;
            }
            ASSERT_NE(slot.number, nullptr);
            EXPECT_EQ(slot.number->getString(), std::to_string(s));
            // Across, the pair is centred by its ink (tested on the drawn frame).
            EXPECT_NEAR(slot.number->getPosition().x, 29, 3);
            EXPECT_EQ(slot.number->getPosition().y, 30);
            EXPECT_EQ(slot.number->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
            EXPECT_FLOAT_EQ(slot.number->getScale(), 0.75f);
            // One 25-wide glyph per digit, before the scale.
            EXPECT_FLOAT_EQ(slot.number->getContentSize().width, s < 10 ? 25 : 50);
            EXPECT_FLOAT_EQ(slot.number->getContentSize().height, 40);
        }
    }
}

TEST_F(SelectTest, OpenSlotsStartTheirStageLockedOnesDoNothing) {
    // Covers the current stage, earlier ones that can be played again, and the first locked one
    // after the current stage. With no = 21 there is no current stage, yet 17 and 20 still open.
    struct Case {
        int no, stage;
        bool opens;
    } cases[] = {{1, 1, true},   {1, 2, false},  {5, 5, true},   {5, 3, true},  {5, 6, false},
                 {20, 20, true}, {21, 20, true}, {21, 17, true}, {20, 19, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("no " + std::to_string(c.no) + ", stage " + std::to_string(c.stage));
        showSelect(c.no);
        tapAt(SelectLayer::slotCentre(c.stage));
        if (!c.opens) {
            EXPECT_TRUE(sounds.empty());
            EXPECT_TRUE(scenes.empty());
            continue;
        }
        EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, "GameLayer");
        EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
        ASSERT_NE(GameLayer::getInstance(), nullptr);
        EXPECT_EQ(GameLayer::getInstance()->getStageNo(), c.stage);
        // Reads the record back from the database, so starting stage 3 with 5 saved must leave the
        // 5 in place.
        EXPECT_EQ(savedNo(), c.no) << "choosing a stage saves nothing";
    }
}

TEST_F(SelectTest, HeldButtonKeepsItsNumberAtFullOpacity) {
    showSelect(3);
    // Column 2 of the top row, which is stage 3 and, with 3 saved, the red button.
    Slot slot = slots()[{197, 408}];
    ASSERT_NE(slot.number, nullptr);
    auto* item = dynamic_cast<eng::MenuItem*>(slot.tapTarget);
    // Only the press is sent, so the item stays in its selected look while it is examined. The
    // lift below uses the same finger number, 1, to end this touch.
    engine->touch(eng::TouchPhase::Began, 1, centre(item));
    frames(1);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getSelectedImage()->getOpacity(), 255);
    EXPECT_TRUE(slot.number->isVisible());
    EXPECT_EQ(slot.number->getOpacity(), 255);
    engine->touch(eng::TouchPhase::Ended, 1, centre(item));
    frames(1);
    // The lift still starts the stage, so the checks above were made on a live press.
    EXPECT_EQ(scenes.size(), 1u);
}

TEST_F(SelectTest, BackButtonAndBackKeyClickAndFadeToTitle) {
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "back key" : "back button");
        showSelect(4);
        eng::Node* backMenu = select->getChildren().back();
        ASSERT_EQ(backMenu->className(), "Menu");
        EXPECT_EQ(backMenu->getPosition(), eng::Vec2(160, 40));
        ASSERT_EQ(backMenu->getChildren().size(), 1u);
        ASSERT_EQ(itemImage(backMenu->getChildren()[0]), "btn_back.png");
        if (byKey) {
            engine->key(static_cast<int>(eng::KeyCode::Space));
            // Gives Space a frame to act, so a scene it started would be seen before the back key
            // is sent.
            frames(1);
            EXPECT_TRUE(scenes.empty()) << "only the back key leaves";
            engine->key(6);
        } else {
            tapOn(backMenu->getChildren()[0]);
        }
        frames(1);
        EXPECT_EQ(sounds, std::vector<std::string>{SOUND_CLICK});
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, "TitleLayer");
        EXPECT_FLOAT_EQ(scenes[0].fade, 0.5f);
    }
}

TEST_F(SelectTest, BackgroundFirstAtTheOrigin) {
    showSelect(1);
    eng::Node* back = select->getChildren().front();
    EXPECT_EQ(back->imageName(), "select_back.png");
    EXPECT_EQ(back->getPosition(), eng::Vec2(0, 0));
    EXPECT_EQ(back->getAnchorPoint(), eng::Vec2(0, 0));
    // The background, one child per slot whether open or locked, and the back menu. The numbers
    // are children of their buttons and do not count here.
    EXPECT_EQ(select->getChildren().size(), 1u + 20u + 1u);
}

} // namespace
} // namespace screens
