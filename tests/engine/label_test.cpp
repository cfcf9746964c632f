#include "EngineTest.h"

using namespace eng;

class LabelTest : public EngineTest {};

// Captions use "Arial-BoldMT": it must find a real bold sans-serif, and Japanese text must not
// come out as empty boxes.
TEST_F(LabelTest, BoldFontResolvesAndJapaneseFallsBackToAFontThatHasIt) {
    Label* latin = Label::createWithSystemFont("Skyvolt", "Arial-BoldMT", 10);
    ASSERT_NE(latin, nullptr);
    EXPECT_NE(latin->fontFile().find("Bold"), std::string::npos) << latin->fontFile();
    EXPECT_GT(latin->getContentSize().width, 10);

    Label* japanese = Label::createWithSystemFont("ほしキャッチ", "Arial-BoldMT", 10);
    ASSERT_NE(japanese, nullptr);
    EXPECT_NE(japanese->fontFile(), latin->fontFile()) << "the Latin font has no kana";
    EXPECT_NE(japanese->fontFile().find("CJK"), std::string::npos) << japanese->fontFile();
    EXPECT_GT(japanese->getContentSize().width, 30);
    EXPECT_EQ(japanese->getString(), "ほしキャッチ");
}

// The launch makes the font thread up front and chains the next library load behind the font
// libraries; the thread also ends at exit and must come back for a later run in the process.
TEST_F(LabelTest, TheFontThreadRunsWhatFollowsTheLibrariesStopsAndComesBack) {
    bool followed = false; // written on the font thread, read after a label waited for it
    Label::startFontThread();
    Label::loadFontLibraries([&] { followed = true; });
    ASSERT_NE(Label::createWithSystemFont("a", "Arial-BoldMT", 10), nullptr);
    EXPECT_TRUE(followed);
    Label::stopFontThread();
    Label::stopFontThread(); // twice is harmless
    Label* after = Label::createWithSystemFont("Skyvolt", "Arial-BoldMT", 10);
    ASSERT_NE(after, nullptr);
    EXPECT_GT(after->getContentSize().width, 10);
    Label::prepareFonts({{"Arial-BoldMT", 12}}); // makes the thread again
    Label* again = Label::createWithSystemFont("ほし", "Arial-BoldMT", 12);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(again->getContentSize().width, 10);
}

TEST_F(LabelTest, AtlasLabelIsOneCellPerCharacter) {
    LabelAtlas* l = LabelAtlas::create("20", kPicture, 16, 32, '0');
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(32, 32));
    l->setString("7");
    EXPECT_EQ(l->getContentSize(), Size(16, 32));
}
