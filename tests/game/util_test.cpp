// The shared helpers: text splitting, screen density, picture buttons, sounds, share texts.
#include "Constants.h"
#include "GameSettings.h"
#include "GameTest.h"
#include "Util.h"
#include "eng/Engine.h"

namespace {

// The rule pinned here is that n separators give n + 1 pieces, so nothing is dropped or merged: a
// lone space gives two empty pieces, and the empty text, with no separator, gives one.
TEST(UtilSplit, KeepsEveryPieceIncludingEmptyOnes) {
    struct Case {
        std::string text;
        char sep;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", ' ', {""}},
        {"a  b", ' ', {"a", "", "b"}},
        {"a ", ' ', {"a", ""}},
        {" a", ' ', {"", "a"}},
        {"abc", ' ', {"abc"}},
        {" ", ' ', {"", ""}},
        {"x\ny\n", '\n', {"x", "y", ""}},
        // Byte by byte: UTF-8 text splits cleanly at an ASCII separator.
        {"ポム くん 1", ' ', {"ポム", "くん", "1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = Util::split(c.text, c.sep);
        EXPECT_EQ(got, c.pieces) << "text \"" << c.text << "\"";
    }
}

class UtilTest : public testing_support::GameTest {};

// Height alone decides, and the cases pin the edge from both sides: 320 x 640 counts as retina,
// while 2000 x 639 does not, however wide it is.
TEST_F(UtilTest, RetinaFromTheFrameHeightOnly) {
    struct Case {
        float w, h;
        bool retina;
    };
    const Case cases[] = {{1080, 1920, true}, {480, 800, true},   {320, 480, false},
                          {320, 640, true},   {2000, 639, false}, {640, 1136, true}};
    eng::View* view = eng::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        view->setFrameSize(eng::Size(c.w, c.h));
        EXPECT_EQ(Util::isRetina(), c.retina) << c.w << " x " << c.h;
    }
    // With no view there is no height to ask for, and the answer must be false. The director is
    // shared, so the view has to be put back for whatever uses it next.
    eng::Director::getInstance()->setView(nullptr);
    EXPECT_FALSE(Util::isRetina());
    eng::Director::getInstance()->setView(view);
}

TEST_F(UtilTest, MenuItemShowsTheSamePictureDarkerWhileHeld) {
    eng::FileUtils::getInstance().setAssetRoot(testing_support::fixture("pngsuite"));
    ASSERT_FALSE(HasFailure());
    int calls = 0;
    eng::Node* tapped = nullptr;
    // The callback captures the two locals by reference, so every tap has to happen before this
    // test returns.
    eng::MenuItem* item = Util::createMenuItem("basn6a08.png", [&](eng::Node* n) {
        ++calls;
        tapped = n;
    });
    ASSERT_NE(item, nullptr);
    auto* normal = dynamic_cast<eng::Sprite*>(item->getNormalImage());
    auto* pressed = dynamic_cast<eng::Sprite*>(item->getSelectedImage());
    ASSERT_TRUE(normal && pressed);
    // Two separate sprites must share one texture: each state needs a node of its own, but the
    // file should be read only once.
    EXPECT_NE(normal, pressed);
    EXPECT_EQ(normal->getTexture(), pressed->getTexture()) << "the file was loaded twice";
    EXPECT_EQ(normal->getOpacity(), 255);
    EXPECT_EQ(pressed->getOpacity(), 255) << "a see-through button looks disabled";
    // The held look comes from a colour tint, not from opacity: green has to drop from full 255 to
    // below 200 while opacity stays at 255.
    EXPECT_LT(pressed->getColor().g, 200);
    EXPECT_EQ(pressed->getScale(), normal->getScale());

    eng::Scene* scene = eng::Scene::create();
    eng::Menu* menu = eng::Menu::create(item);
    menu->setPosition(100, 100);
    scene->addChild(menu);
    eng::Director::getInstance()->runWithScene(scene);
    frames(1);
    engine->tap({100, 100});
    frames(1);
    // The second tap is 5 units off the menu's position on both axes, so the item must react over
    // an area and not just at one point.
    engine->tap({105, 95});
    frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(tapped, item);

    // A missing picture gives the engine's placeholder: an empty picture that takes no taps.
    eng::MenuItem* blank = Util::createMenuItem("no-such-picture.png", nullptr);
    ASSERT_NE(blank, nullptr);
    auto* empty = dynamic_cast<eng::Sprite*>(blank->getNormalImage());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(blank->getContentSize().width, 0);
}

TEST_F(UtilTest, SoundPlaysOnceAtTheGivenVolumeWhichStaysSet) {
    Util::sound(SOUND_BOMB, 0.25f);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 0.25f);
    // With no volume given the call has to set 1.0 again; otherwise the 0.25 of the sound before
    // would carry over.
    Util::sound(SOUND_CLICK);
    EXPECT_FLOAT_EQ(eng::Audio::getInstance().getEffectsVolume(), 1.0f);
    EXPECT_EQ(sounds, (std::vector<std::string>{"bom17_b.wav", "cursor27.wav"}));
}

TEST_F(UtilTest, ShareTextsCarryTheUrlSettingWithoutATrailingLineFeed) {
    ASSERT_TRUE(eng::Settings::getInstance().set("share_url", "https://example.test/p/"));
    EXPECT_EQ(std::string(SHARE_TEXT_TITLE),
              "ゲームアプリ【ポムくんのフワリン】\nhttps://example.test/p/\n#ポムくん");
    EXPECT_EQ(std::string(SHARE_TEXT_CLEAR),
              "ゲームアプリ【ポムくんのフワリン】\nゲームクリア！！\n"
              "https://example.test/p/\n#ポムくん");
    // The defaults carry the game's page.
    declareSettings();
    // The line feeds on both sides of the address check that it stands on a line of its own,
    // without repeating the rest of the text.
    EXPECT_NE(shareTextTitle().find("\nhttps://skyvolt-games.example/skyvolt/\n"),
              std::string::npos);
}

} // namespace
