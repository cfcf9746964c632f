// The review prompt over the title: its answers, and the strip beneath it getting no touches.
#include "DBWrapper.h"
#include "TitleLayer.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "promo_fixture.h"

namespace promo {
namespace {

class PromptTest : public PromoTest {
  protected:
    void SetUp() override {
        PromoTest::SetUp();
        DBWrapper::getInstance()->createTable();
        // The list cannot be fetched, so the strip shows its built-in icons at known places.
        eng::Settings::getInstance().set("icon_list_url", "http://127.0.0.1:1/list");
    }
    static void setCount(int n) {
        UserTable* u = UserTable::create();
        u->setVisitCnt(n);
        u->save();
    }
    static int count() { return UserTable::create()->getVisitCnt(); }
    static VisitUtil* prompt() {
        TitleLayer* title = TitleLayer::getInstance();
        for (eng::Node* n : title ? title->getChildren() : std::vector<eng::Node*>{})
            if (auto* p = dynamic_cast<VisitUtil*>(n)) return p;
        return nullptr;
    }
    void showTitle() {
        eng::Director::getInstance()->runWithScene(TitleLayer::scene());
        settle();
    }
    // Middle of the no and yes buttons (110 wide, 10 apart, centred at 160, 269).
    const eng::Vec2 noButton{100, 269}, yesButton{220, 269};
    // The first built-in icon of the strip.
    const eng::Vec2 firstIcon{45, 43};
};

TEST_F(PromptTest, YesOpensThisGamesStorePageAndNoOpensNothing) {
    struct Case {
        const char* name;
        eng::Vec2 at;
        int added;
        bool opens;
    };
    for (const Case& c : {Case{"yes", yesButton, 20, true}, Case{"no", noButton, 1, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setCount(4);
        showTitle();
        ASSERT_NE(prompt(), nullptr);
        engine->tap(c.at);
        frames(1);
        EXPECT_EQ(prompt(), nullptr);
        EXPECT_EQ(count(), 4 + c.added);
        // Neither answer makes a sound.
        if (c.opens) {
            EXPECT_EQ(events,
                      (std::vector<std::string>{"host openPage https://play.example.com/store/apps/"
                                                "details?id=com.skyvoltgames.skyvolt&hl=ja"}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

TEST_F(PromptTest, StripBeneathThePromptGetsNoTouches) {
    setCount(4);
    showTitle();
    ASSERT_NE(prompt(), nullptr);
    engine->tap(firstIcon);
    frames(1);
    EXPECT_TRUE(events.empty()) << "the prompt took the tap";

    engine->tap(noButton);
    frames(1);
    ASSERT_EQ(prompt(), nullptr);
    engine->tap(firstIcon);
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "sound cursor27.wav",
                          "host openPage "
                          "https://play.example.com/store/apps/details?id=com.skyvoltgames."
                          "hoshi_catch"}));
}

} // namespace
} // namespace promo
