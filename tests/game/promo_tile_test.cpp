// One promotion tile: which picture it asks for, what it shows once the picture is in, and its tap.
#include "promo_fixture.h"
#include <algorithm>

namespace promo {
namespace {

using Fields = std::vector<std::string>;

// Makes tiles one at a time without a panel, so each test picks the fields and the slot itself.
// The fixture holds a reference to the tiles made through `tile()`, and teardown drops these
// before the base class takes its own parts down.
class TileTest : public PromoTest {
  protected:
    /// A tile of its own (as the panel would make it), kept alive by the test.
    IconAdOne* tile(const std::string& imagePath, const std::string& flag = "0", int slot = 0,
                    const std::string& caption = "alpha_title",
                    const std::string& link = "https://store.example/alpha") {
        // The fields stand in the order of a list line: name, picture address, link, caption,
        // badge flag, weight.
        IconAdOne* t = IconAdOne::create(
            Fields{"alpha", server.url(imagePath), link, caption, flag, "1"}, slot);
        EXPECT_NE(t, nullptr);
        // Held before any frame runs, because the end of a frame can free an object that nothing
        // else holds.
        held.emplace_back(t);
        // Gives the picture request time to be answered, so callers can look at the tile's
        // children as soon as this returns.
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
    // 639 and 640 are the two sides of the limit: one below still drops "-hd", the limit itself
    // keeps it. The first case must stay ahead of the second, which fetches the very /img/a-hd.png
    // that the first expects not to be asked for; nothing in the loop clears the server's
    // requests.
    const Case cases[] = {
        {"normal", 568, "/img/a-hd.png", "/img/a.png"},
        {"only the first", 639, "/img-hd/a-hd.png", "/img/a-hd.png"},
        {"no -hd", 568, "/img/a.png", "/img/a.png"},
        {"retina, exactly 640", 640, "/img/a-hd.png", "/img/a-hd.png"},
        {"in the query", 568, "/img/a.png?v-hd", "/img/a.png?v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tiles go while their engine still exists. The engine is then reset before the next is
        // made, since a plain assignment would construct the new one with the old one still alive.
        held.clear();
        engine.reset();
        engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, c.frameHeight));
        tile(c.listed);
        EXPECT_TRUE(asked(c.fetched));
        // Checked only where the two addresses differ; for an unchanged address it would
        // contradict the line above.
        EXPECT_FALSE(std::string(c.listed) != c.fetched && asked(c.listed));
    }
}

// The first "-hd" anywhere was erased, so a picture on cdn-hd.example was fetched from cdn.example:
// the server's address is never changed, only the picture's own part after it.
TEST_F(TileTest, HdRemovalNeverTouchesTheServersAddress) {
    const std::string base = server.url("");
    const std::string port = base.substr(base.rfind(':'));
    struct Case {
        std::string listed, fetched;
    };
    // The server's part includes a user name before "@", may have no path after it, and may come
    // without a scheme, in which case it ends at the first slash.
    const Case cases[] = {
        {"http://cdn-hd.localhost" + port + "/img/a-hd.png",
         "http://cdn-hd.localhost" + port + "/img/a.png"},
        {"http://u-hd@127.0.0.1" + port + "/img/a.png",
         "http://u-hd@127.0.0.1" + port + "/img/a.png"},
        {"http://cdn-hd.localhost" + port, "http://cdn-hd.localhost" + port},
        {"cdn-hd.localhost" + port + "/a-hd.png", "cdn-hd.localhost" + port + "/a.png"},
    };
    std::vector<std::string> sent;
    eng::HttpClient::getInstance()->setSendObserver(
        [&](const std::string& url) { sent.push_back(url); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        sent.clear();
        // Made directly, as `tile()` would put the server's address in front. No frame runs before
        // the check, so the request has to go out during `create()`, and exactly once.
        held.emplace_back(IconAdOne::create(
            Fields{"alpha", c.listed, "https://store.example/alpha", "t", "0", "1"}, 0));
        EXPECT_EQ(sent, std::vector<std::string>{c.fetched});
    }
    // The observer refers to the local `sent`, so it must be removed before this function returns.
    eng::HttpClient::getInstance()->setSendObserver({});
    frames(2);
}

TEST_F(TileTest, PictureBringsIconCaptionAndBadgeOnlyForExactlyOne) {
    struct Case {
        const char* flag;
        int slot;
        bool badge;
    };
    // The flag is matched as whole text, not as a number: "01" equals one but brings no badge, nor
    // does a "1" with a carriage return behind it.
    const Case cases[] = {{"1", 0, true}, {"1", 3, true},   {"01", 1, false},
                          {"", 2, false}, {"11", 0, false}, {"1\r", 0, false}};
    server.set("/img/a.png", {200, icon});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("flag '") + c.flag + "' slot " + std::to_string(c.slot));
        IconAdOne* t = tile("/img/a-hd.png", c.flag, c.slot);
        // Slot centres are 77 apart starting at 45, so slot 3 is at 45 + 231 = 276.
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
    // The first 33 bytes of a PNG are its 8-byte signature and the 25-byte IHDR chunk, so no pixel
    // data follows.
    std::string bomb = icon.substr(0, 33);
    // The header claims 50000 x 50000: decoding it could take gigabytes.
    const unsigned char big[8] = {0, 0, 0xc3, 0x50, 0, 0, 0xc3, 0x50};
    // Width is at bytes 16 to 19 and height at 20 to 23, high byte first: 0xc350 is 50000. The
    // length is passed explicitly because the leading zero bytes would end a C string.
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
        // A separate address per case keeps one case's reply from answering another. Spaces are
        // replaced because a space ends the address in an HTTP request line.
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
    // The flag is "1" here, so this also shows that the badge does not appear without the picture.
    EXPECT_TRUE(t->getChildren().empty());
}

TEST_F(TileTest, TapPlaysTheClickThenOpensTheLinkAsListed) {
    const std::string link = "https://store.example/app?id=com.x.alpha&ref=strip%20one#top";
    server.set("/img/a.png", {200, icon});
    eng::Scene* scene = eng::Scene::create();
    eng::Director::getInstance()->runWithScene(scene);
    IconAdOne* t = tile("/img/a-hd.png", "0", 1, "alpha_title", link);
    // The tile joins the running scene only after `tile()` has run its frames, so its menu is
    // already there when the touch comes.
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
    // Comparing the whole list checks the order, sound before page, and that the query, "%20" and
    // fragment reach the host unchanged.
    EXPECT_EQ(events, (std::vector<std::string>{"sound cursor27.wav", "host openPage " + link}));
}

// A 21-character title ran off the strip and over the next caption, and 96 bytes of "W" made a
// 912-pixel label: a caption is fitted to its 77-pixel slot as drawn, smaller first, then cut.
TEST_F(TileTest, CaptionIsFittedToItsSlotAsDrawn) {
    server.set("/img/a.png", {200, icon});
    server.set("/img/a-hd.png", {200, icon});
    const std::string ellipsis = "\u2026";
    // One byte plus 400 times three makes 1201, with characters starting at 1, 4, 7 and so on, so
    // a cut at any multiple of three within the kana splits one.
    std::string longJapanese = "a"; // the byte cut would fall inside a three-byte character
    for (int i = 0; i < 400; ++i) longJapanese += "あ";
    // Whole keeps size 10, Smaller keeps the text at a size from 8 up to below 10, and Cut
    // shortens it at size 8.
    enum Fit { Whole, Smaller, Cut };
    struct Case {
        const char* name;
        std::string caption;
        Fit fit;
    };
    const Case cases[] = {
        {"short", "alpha_title", Whole},
        {"a little long", "Skyvolt Games Go", Smaller},
        {"21 characters", "ポムくんのフワリン・スペシャルエディション", Cut},
        {"96 bytes of W", std::string(96, 'W'), Cut},
        {"400 kana", longJapanese, Cut},
        {"words and spaces", "Skyvolt and the very long way home", Cut},
        {"broken bytes", "\xff\xfe\xc3", Whole},
    };
    for (int frameHeight : {568, 1136}) {
        held.clear();
        engine.reset();
        // The width follows the height, 320 x 568 and 640 x 1136, so only the pixel density
        // changes. The taller screen asks for the "-hd" picture, which is why both are served.
        engine = std::make_unique<eng::HeadlessEngine>(
            eng::Size(frameHeight * 320 / 568.0f, static_cast<float>(frameHeight)));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(frameHeight));
            IconAdOne* t = tile("/img/a-hd.png", "0", 1, c.caption);
            auto* label = dynamic_cast<eng::Label*>(childOf(t, "Label"));
            ASSERT_NE(label, nullptr);
            const std::string shown = label->textValue();
            EXPECT_LE(label->getContentSize().width, 77.0f) << shown;
            EXPECT_GE(label->getSystemFontSize(), 8.0f);
            EXPECT_EQ(label->getPosition(), eng::Vec2(122, 8)) << "centred under its icon";
            switch (c.fit) {
            case Whole:
                EXPECT_EQ(shown, c.caption);
                EXPECT_EQ(label->getSystemFontSize(), 10.0f);
                break;
            case Smaller:
                EXPECT_EQ(shown, c.caption);
                EXPECT_LT(label->getSystemFontSize(), 10.0f);
                break;
            case Cut: {
                // Must stop the test here: a shorter text would make the subtraction below wrap
                // around, and an empty head would make `back()` undefined.
                ASSERT_GT(shown.size(), ellipsis.size());
                const std::string head = shown.substr(0, shown.size() - ellipsis.size());
                EXPECT_EQ(shown.substr(head.size()), ellipsis);
                EXPECT_EQ(c.caption.compare(0, head.size(), head), 0) << "a head of the caption";
                EXPECT_NE(head.back(), ' ');
                EXPECT_EQ(label->getSystemFontSize(), 8.0f) << "cut only at the smallest size";
                // The cut text must end up between 57.75 and 77 wide, so cutting far too much
                // fails as well as cutting too little.
                EXPECT_GT(label->getContentSize().width, 77.0f * 0.75f)
                    << "no more cut than needed";
                break;
            }
            }
        }
    }
}

} // namespace
} // namespace promo
