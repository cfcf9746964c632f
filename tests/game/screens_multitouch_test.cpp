// Several fingers in one event: each touch of the help screen built a title screen of its own,
// and two buttons of a screen lifted together changed the screen twice.
#include "HelpLayer.h"
#include "ResultLayer.h"
#include "SelectLayer.h"
#include "TitleLayer.h"
#include "screens_fixture.h"
#include <functional>

namespace screens {
namespace {

class MultiTouchTest : public ScreensTest {
  protected:
    static eng::Node* itemWithImage(eng::Node* n, const std::string& image) {
        if (itemImage(n) == image) return n;
        for (eng::Node* c : n->getChildren())
            if (eng::Node* f = itemWithImage(c, image)) return f;
        return nullptr;
    }

    void fingers(eng::TouchPhase phase, const std::vector<eng::Vec2>& at) {
        std::vector<std::pair<int, eng::Vec2>> list;
        for (size_t i = 0; i < at.size(); ++i) list.push_back({static_cast<int>(i + 1), at[i]});
        engine->touches(phase, list);
    }
};

TEST_F(MultiTouchTest, ManyFingersOnTheHelpScreenMakeOneTitleScreen) {
    for (size_t count : {2u, 1000u}) {
        SCOPED_TRACE(std::to_string(count) + " fingers");
        show(HelpLayer::scene());
        std::vector<eng::Vec2> at;
        for (size_t i = 0; i < count; ++i)
            at.push_back({static_cast<float>(i % 320), static_cast<float>(i % 568)});
        fingers(eng::TouchPhase::Began, at);
        fingers(eng::TouchPhase::Ended, at);
        frames(40);
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, "TitleLayer");
        EXPECT_EQ(sounds, std::vector<std::string>{"cursor27.wav"});
    }
}

// Buttons in menus of their own each take a finger; lifted in one event, only the first acts.
TEST_F(MultiTouchTest, TwoButtonsLiftedTogetherChangeTheScreenOnce) {
    struct Case {
        const char* screen;
        std::function<eng::Scene*()> make;
        const char* first;
        const char* second;
    };
    saveRecord(3, 2);
    const Case cases[] = {
        {"title", [] { return TitleLayer::scene(); }, "title_btn_start.png", "title_btn_help.png"},
        {"select", [] { return SelectLayer::scene(); }, "select_btn_blue.png",
         "select_btn_red.png"},
        {"select back", [] { return SelectLayer::scene(); }, "select_btn_red.png", "btn_back.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        show(c.make());
        eng::Node* a = itemWithImage(screen(), c.first);
        eng::Node* b = itemWithImage(screen(), c.second);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        fingers(eng::TouchPhase::Began, {centre(a), centre(b)});
        fingers(eng::TouchPhase::Ended, {centre(a), centre(b)});
        frames(40);
        EXPECT_EQ(scenes.size(), 1u);
    }
}

} // namespace
} // namespace screens
