// One promotion tile: which picture it asks for, what it shows once the picture is in, and its tap.
#include "promo_fixture.h"
#include <algorithm>

namespace promo {
namespace {

using Fields = std::vector<std::string>;

class TileTest : public PromoTest {
  protected:
    /// A tile of its own (as the panel would make it), kept alive by the test.
    IconAdOne* tile(const std::string& imagePath, const std::string& flag = "0", int slot = 0,
                    const std::string& caption = "alpha_title",
                    const std::string& link = "https://store.example/alpha") {
        IconAdOne* t = IconAdOne::create(
            Fields{"alpha", server.url(imagePath), link, caption, flag, "1"}, slot);
        EXPECT_NE(t, nullptr);
        held.emplace_back(t);
        frames(3);
        return t;
    }
    bool asked(const std::string& path) const {
        auto r = server.requested();
        return std::find(r.begin(), r.end(), path) != r.end();
    }
    std::vector<eng::RefPtr<IconAdOne>> held;
    void TearDown() override {
        held.clear();
        PromoTest::TearDown();
    }
};

TEST_F(TileTest, HdIsDroppedOnceFromTheAddressOnNormalScreensOnly) {
    struct Case {
        const char* name;
        int frameHeight;
        const char* listed;
        const char* fetched;
    };
    const Case cases[] = {
        {"normal", 568, "/img/a-hd.png", "/img/a.png"},
        {"only the first", 639, "/img-hd/a-hd.png", "/img/a-hd.png"},
        {"no -hd", 568, "/img/a.png", "/img/a.png"},
        {"retina, exactly 640", 640, "/img/a-hd.png", "/img/a-hd.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        held.clear();
        engine.reset();
        engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, c.frameHeight));
        tile(c.listed);
        EXPECT_TRUE(asked(c.fetched));
        EXPECT_FALSE(std::string(c.listed) != c.fetched && asked(c.listed));
    }
}

TEST_F(TileTest, PictureBringsIconCaptionAndBadgeOnlyForExactlyOne) {
    struct Case {
        const char* flag;
        int slot;
        bool badge;
    };
    const Case cases[] = {{"1", 0, true}, {"1", 3, true},   {"01", 1, false},
                          {"", 2, false}, {"11", 0, false}, {"1\r", 0, false}};
    server.set("/img/a.png", {200, icon});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag '") + c.flag + "' slot " + std::to_string(c.slot));
        IconAdOne* t = tile("/img/a-hd.png", c.flag, c.slot);
        float x = 45 + 77.0f * c.slot;
        eng::Node* menu = childOf(t, "Menu");
        eng::Node* caption = childOf(t, "Label");
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(menu->getPosition(), eng::Vec2(x, 43));
        EXPECT_EQ(caption->getPosition(), eng::Vec2(x, 8));
        EXPECT_EQ(caption->textValue(), "alpha_title");
        eng::Node* badge = nullptr;
        for (eng::Node* n : t->getChildren())
            if (n->imageName() == "icon_new.png") badge = n;
        EXPECT_EQ(badge != nullptr, c.badge);
        if (badge) {
            EXPECT_EQ(badge->getPosition(), eng::Vec2(x + 19, 63));
        }
    }
}

TEST_F(TileTest, UnusablePictureLeavesTheSlotBlank) {
    std::string bomb = icon.substr(0, 33);
    // The header claims 50000 x 50000: decoding it could take gigabytes.
    const unsigned char big[8] = {0, 0, 0xc3, 0x50, 0, 0, 0xc3, 0x50};
    bomb.replace(16, 8, reinterpret_cast<const char*>(big), 8);
    struct Case {
        const char* name;
        testing_support::LocalHttpServer::Reply reply;
        bool shown;
    };
    const Case cases[] = {
        {"error page", {404, "<html>not found</html>"}, false},
        {"empty body", {200, ""}, false},
        {"cut short", {200, icon.substr(0, icon.size() / 2)}, false},
        {"not a picture", {200, "GIF89a nonsense"}, false},
        {"oversized picture", {200, bomb}, false},
        // The status is not consulted: a picture is a picture.
        {"picture with an error status", {404, icon}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = std::string("/img/") + c.name + ".png";
        for (char& ch : path)
            if (ch == ' ') ch = '_';
        server.set(path, c.reply);
        IconAdOne* t = tile(path);
        EXPECT_EQ(t->getChildren().empty(), !c.shown);
    }
    // Nothing to reach at all.
    IconAdOne* t = IconAdOne::create(
        Fields{"alpha", "http://127.0.0.1:1/a.png", "link", "title", "1", "1"}, 0);
    eng::RefPtr<IconAdOne> keep(t);
    frames(3);
    EXPECT_TRUE(t->getChildren().empty());
}

TEST_F(TileTest, TapPlaysTheClickThenOpensTheLinkAsListed) {
    const std::string link = "https://store.example/app?id=com.x.alpha&ref=strip%20one#top";
    server.set("/img/a.png", {200, icon});
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    IconAdOne* t = tile("/img/a-hd.png", "0", 1, "alpha_title", link);
    scene->addChild(t);
    frames(1);

    eng::Vec2 at(45 + 77, 43);
    engine->touch(eng::TouchPhase::Began, 1, at);
    frames(1);
    auto* item = static_cast<eng::MenuItem*>(childOf(t, "Menu")->getChildren().at(0));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(item->getSelectedImage()->getOpacity(), 150);
    EXPECT_TRUE(events.empty()) << "nothing before the finger lifts";
    engine->touch(eng::TouchPhase::Ended, 1, at);
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"sound cursor27.wav", "host showBrowser " + link}));
}

TEST_F(TileTest, CaptionFromTheListIsKeptShortAndWhole) {
    server.set("/img/a.png", {200, icon});
    // One byte in front, so that the cut would fall inside a three-byte character.
    std::string longJapanese = "a";
    for (int i = 0; i < 400; ++i) longJapanese += "あ";
    struct Case {
        std::string caption, shown;
    };
    for (const Case& c : {Case{longJapanese, longJapanese.substr(0, 1 + 31 * 3)},
                          Case{"\xff\xfe\xc3", "\xff\xfe\xc3"}}) {
        IconAdOne* t = tile("/img/a-hd.png", "0", 0, c.caption);
        eng::Node* label = childOf(t, "Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textValue(), c.shown);
    }
}

} // namespace
} // namespace promo
