// The launch count in the save row and the review prompt it raises on the title.
#include "DBWrapper.h"
#include "GameTest.h"
#include "UserTable.h"
#include "VisitUtil.h"
#include "eng/Engine.h"
#include <filesystem>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Each test starts from a temporary asset folder and a save row fresh from createTable. Tests move
// the count through UserTable or VisitUtil and read it back from the database, while the prompt
// tests put a VisitUtil over a title layer whose listener counts the touches that get through.
class VisitTest : public testing_support::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // Stand-in pictures of known size (32 x 32) so the layout can be tapped.
        assets = std::make_unique<TempDir>();
        fs::create_directories(assets->path() + "/res");
        fs::copy_file(std::string(SKYVOLT_SOURCE_ASSETS) + "/res/createTable.sql",
                      assets->path() + "/res/createTable.sql");
        const std::string png = testing_support::fixture("pngsuite/basn6a08.png");
        // A fatal assertion in a called function returns only from that function, so an earlier
        // failure is checked here before the copying goes on.
        ASSERT_FALSE(HasFailure());
        for (const char* name : {"mModalBack.png", "mBtnNo.png", "mBtnYes.png"})
            fs::copy_file(png, assets->path() + "/" + name);
        // createTable reads its script through the asset root, so the root must point at the
        // filled folder first; without the script there is no table and no row to count in.
        eng::FileUtils::getInstance().setAssetRoot(assets->path());
        DBWrapper::getInstance()->createTable();
    }
    void TearDown() override {
        GameTest::TearDown();
        assets.reset();
    }

    // The row must already exist. The setter changes only the object, and save puts the count on
    // disk.
    static void setCount(int n) {
        UserTable* u = UserTable::create();
        u->setVisitCnt(n);
        u->save();
    }
    // Reads through a new record each time, so it sees what was saved and not what another object
    // still holds.
    static int count() { return UserTable::create()->getVisitCnt(); }

    /// A title stand-in that records the touches reaching it, with the prompt on top.
    VisitUtil* showPrompt() {
        eng::Scene* scene = eng::Scene::create();
        eng::Layer* title = eng::Layer::create();
        auto* l = eng::EventListenerTouchOneByOne::create();
        l->onTouchBegan = [this](eng::Touch*, eng::Event*) {
            ++touchesBeneath;
            return true;
        };
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            l, title);
        l->release();
        scene->addChild(title);
        VisitUtil* prompt = VisitUtil::create();
        EXPECT_NE(prompt, nullptr);
        // As a child of the title the prompt comes first in scene graph order, so the title's
        // listener counts only touches the prompt lets through.
        title->addChild(prompt);
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
        return prompt;
    }

    std::unique_ptr<TempDir> assets;
    int touchesBeneath = 0;
};

TEST_F(VisitTest, CountUpAddsToTheCountAndKeepsTheStage) {
    UserTable* u = UserTable::create();
    u->setNo(6);
    u->save();
    VisitUtil::countUp(1);
    VisitUtil::countUp(20);
    UserTable* after = UserTable::create();
    EXPECT_EQ(after->getVisitCnt(), 21);
    EXPECT_EQ(after->getNo(), 6);
}

TEST_F(VisitTest, PromptOnlyAtFourEightAndTwelve) {
    // The count starts at 0 and so equals the launch number. Running on to 24 shows that 16, 20
    // and 24 do not prompt, though they too are multiples of four.
    for (int launch = 1; launch <= 24; ++launch) {
        VisitUtil::countUp(1);
        ASSERT_EQ(count(), launch);
        bool expected = launch == 4 || launch == 8 || launch == 12;
        EXPECT_EQ(VisitUtil::isDialog(), expected) << "count " << launch;
    }
}

TEST_F(VisitTest, PromptLayoutIsCentredWithTheButtonsSideBySide) {
    VisitUtil* prompt = showPrompt();
    const auto& kids = prompt->getChildren();
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(kids[0]->imageName(), "mModalBack.png");
    EXPECT_EQ(kids[0]->getPosition(), eng::Vec2(160, 284));
    auto* menu = dynamic_cast<eng::Menu*>(kids[1]);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getPosition(), eng::Vec2(160, 269));
    ASSERT_EQ(menu->getChildren().size(), 2u);
    // Two 32-wide buttons 10 apart, no on the left.
    EXPECT_FLOAT_EQ(menu->getChildren()[0]->getPositionX(), -21);
    EXPECT_FLOAT_EQ(menu->getChildren()[1]->getPositionX(), 21);
}

TEST_F(VisitTest, AnswersMoveTheCountOffTheTriggerAndRemoveThePrompt) {
    struct Case {
        const char* name;
        float x; // where the button sits on screen
        int added;
    };
    // From 4, no gives 5 and yes gives 24, neither of them a trigger; after no, the prompt is due
    // again at 8.
    const Case cases[] = {{"no", 160 - 21, 1}, {"yes", 160 + 21, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setCount(4);
        VisitUtil* prompt = showPrompt();
        // The answer takes the prompt off its parent, so this reference keeps it alive for the
        // getParent check below.
        eng::RefPtr<VisitUtil> keep(prompt);
        engine->tap({c.x, 269});
        frames(1);
        EXPECT_EQ(count(), 4 + c.added);
        EXPECT_EQ(prompt->getParent(), nullptr);
        EXPECT_FALSE(VisitUtil::isDialog());
        EXPECT_EQ(touchesBeneath, 0);
    }
}

TEST_F(VisitTest, TouchesBesideTheButtonsDoNotReachTheScreenBeneath) {
    setCount(4);
    VisitUtil* prompt = showPrompt();
    // The second point falls in the gap between the buttons, which runs from x 155 to 165.
    for (eng::Vec2 p : {eng::Vec2(10, 10), eng::Vec2(160, 284), eng::Vec2(300, 560)}) {
        engine->tap(p);
        frames(1);
    }
    EXPECT_EQ(touchesBeneath, 0);
    EXPECT_NE(prompt->getParent(), nullptr);
    EXPECT_EQ(count(), 4);
}

} // namespace
