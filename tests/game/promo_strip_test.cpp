// The promotion strip: which entries of the downloaded list take the four slots, and the
// built-in icons when the download fails.
#include "LocalHttpsServer.h"
#include "promo_fixture.h"
#include <algorithm>

using testing_support::LogCapture;

namespace promo {
namespace {

std::vector<std::string> linesStartingWith(const LogCapture& log, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : log.lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

using Names = std::vector<std::string>;

TEST_F(PromoTest, OwnEntryFirstIsNeverShownAndTheFillTakesEverySlot) {
    serveList(entry("skyvolt", "5") + "\n" + entry("alpha") + "\n" + entry("beta") + "\n" +
              entry("gamma") + "\n" + entry("delta") + "\n");
    // Pool: skyvolt x5 (0-4), alpha 5, beta 6, gamma 7, delta 8. The first draw is the
    // second line's 1-in-4 chance (missed); then own name, alpha, alpha again, beta...
    draws = {1, 0, 5, 5, 6, 7, 8};
    LogCapture log;
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);

    EXPECT_EQ(tileNames(panel), (Names{"alpha", "beta", "gamma", "delta"}));
    EXPECT_EQ(panel->getDispNames(), (Names{"skyvolt", "alpha", "beta", "gamma", "delta"}));
    EXPECT_EQ(
        linesStartingWith(log, "disp:"),
        (Names{"disp:skyvolt random:skyvolt", "disp:skyvolt random:alpha",
               "disp:skyvolt random:alpha", "disp:alpha random:alpha", "disp:skyvolt random:beta",
               "disp:alpha random:beta", "disp:skyvolt random:gamma", "disp:alpha random:gamma",
               "disp:beta random:gamma", "disp:skyvolt random:delta", "disp:alpha random:delta",
               "disp:beta random:delta", "disp:gamma random:delta"}));
    EXPECT_EQ(log.count("同じ"), 2u);
    EXPECT_TRUE(log.contains("IconAd: 通信開始"));
    EXPECT_TRUE(log.contains("IconAd: 通信終了"));
    EXPECT_FALSE(log.contains("IconAd: 通信エラー"));

    // Every tile filled in its own slot.
    auto shown = tiles(panel);
    for (size_t slot = 0; slot < shown.size(); ++slot) {
        eng::Node* menu = childOf(shown[slot], "Menu");
        ASSERT_NE(menu, nullptr) << "slot " << slot;
        EXPECT_EQ(menu->getPosition(), eng::Vec2(45 + 77.0f * slot, 43)) << "slot " << slot;
    }
}

TEST_F(PromoTest, FirstEntryTakesSlotZeroAndTheSecondOneDrawInFour) {
    struct Case {
        const char* name;
        Names list;
        long chance; // the draw for the second line: placed when its low two bits are 0
        std::vector<long> fill;
        Names expected;
    };
    const Case cases[] = {
        // The second line is compared with the own name only, so a repeat of the first shows.
        {"lucky repeat of the first",
         {"alpha", "alpha", "beta", "gamma"},
         4,
         {2, 3},
         {"alpha", "alpha", "beta", "gamma"}},
        {"missed chance (2 has a low bit set)",
         {"alpha", "beta", "gamma", "delta"},
         2,
         {3, 2, 1},
         {"alpha", "delta", "gamma", "beta"}},
        // The draw is taken even for the own entry; then two names are left for three slots.
        {"lucky own entry",
         {"alpha", "skyvolt", "beta", "gamma"},
         0,
         {2, 3},
         {"alpha", "beta", "gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        std::string list;
        for (const std::string& name : c.list) list += entry(name) + "\n";
        serveList(list);
        draws = {c.chance};
        draws.insert(draws.end(), c.fill.begin(), c.fill.end());
        IconAd* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(tileNames(panel), c.expected);
        EXPECT_EQ(drawsTaken, static_cast<int>(draws.size()));
    }
}

TEST_F(PromoTest, ListEndsAtTheFirstLineOfFiveFieldsOrFewer) {
    struct Case {
        const char* name;
        std::string body;
        Names expected;
    };
    const Case cases[] = {
        {"short line in the middle",
         entry("alpha") + "\nx y z w v\n" + entry("beta", "50") + "\n",
         {"alpha"}},
        {"empty line in the middle", entry("alpha") + "\n\n" + entry("beta", "50"), {"alpha"}},
        {"short first line", "x y z w v\n" + entry("alpha"), {}},
        {"empty body", "", {}},
        {"missing fields", "alpha http://127.0.0.1:1/a.png link", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        serveList(c.body);
        IconAd* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(tileNames(panel), c.expected);
        // A list that is read but empty is no failure: no built-in icons either.
        EXPECT_EQ(childOf(panel, "Menu"), nullptr);
        auto asked = server.requested();
        EXPECT_EQ(std::count(asked.begin(), asked.end(), "/img/beta.png"), 0);
    }
}

TEST_F(PromoTest, WeightZeroOrNoNumberNeverComesFromTheFill) {
    // Placed directly despite weight 0 and "abc"; "+2x" reads as 2, like atoi.
    serveList(entry("alpha", "0") + "\n" + entry("beta", "abc") + "\n" + entry("gamma", "0") +
              "\n" + entry("delta", "-3") + "\n" + entry("eps", "+2x") + "\n");
    draws = {0, 1};
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tileNames(panel), (Names{"alpha", "beta", "eps"}));
    // The chance for the second line and one draw of the fill; then no other name is left.
    EXPECT_EQ(drawsTaken, 2);
}

TEST_F(PromoTest, WindowsLineEndsKeepTheWeightReadable) {
    // The carriage return sits at the end of the weight field: "3\r" still counts 3, so the
    // pool is alpha alpha beta beta beta and draw 4 is beta.
    serveList(entry("alpha", "2") + "\r\n" + entry("beta", "3") + "\r\n");
    draws = {1, 4};
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tileNames(panel), (Names{"alpha", "beta"}));
}

TEST_F(PromoTest, FillEndsWhenTheDrawsKeepHittingShownNames) {
    serveList(entry("alpha", "1000") + "\n" + entry("beta", "1") + "\n");
    draws = {1};
    afterDraws = 0; // always alpha, which is already shown
    LogCapture log;
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tileNames(panel), (Names{"alpha"}));
    EXPECT_GT(log.count("同じ"), 0u);
}

// Four 4,000-byte names, one of them heavy: the draw kept hitting the shown one and logged its
// comparison lines some 1,800 times, megabytes in one frame.
TEST_F(PromoTest, DrawsLogTheHeadsOfNamesAndBoundedLines) {
    std::string body;
    for (int i = 0; i < 4; ++i)
        body += std::string(3950, static_cast<char>('a' + i)) +
                " http://127.0.0.1:9/x.png https://store.example/x t 0 " + (i ? "1" : "9997") +
                "\n";
    serveList(body);
    draws = {1};
    afterDraws = 0; // always the heavy first name, which is already shown
    LogCapture log;
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getDispNames().size(), 2u);
    const Names disp = linesStartingWith(log, "disp:");
    ASSERT_FALSE(disp.empty());
    EXPECT_EQ(disp[0], "disp:skyvolt random:" + std::string(24, 'a') + "\u2026");
    size_t bytes = 0;
    for (const std::string& l : log.lines()) bytes += l.size();
    EXPECT_LE(disp.size() + log.count("同じ"), 3u * 40) << "three draws, each bounded";
    EXPECT_LT(bytes, 16u * 1024) << "no more log than the list itself";
}

TEST_F(PromoTest, HostileListsEndWithinTheFrame) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<long> draws;
        size_t tiles;
    };
    std::string manyEntries;
    for (int i = 0; i < 200000; ++i) manyEntries += "n" + std::to_string(i) + " a b c 0 0\n";
    const Case cases[] = {
        {"huge weights",
         entry("alpha", "5") + "\n" + entry("beta", "999999999") + "\n" +
             entry("gamma", "99999999999999999999999") + "\n",
         {1, 7},
         2},
        {"millions of line feeds", std::string(4 << 20, '\n'), {}, 0},
        {"many entries", entry("alpha", "0") + "\n" + manyEntries, {}, 1},
        {"over-long line", std::string(5000, 'x') + " a b c 0 1\n" + entry("alpha"), {}, 0},
        {"bytes that are not UTF-8",
         "\xff\xfe " + server.url("/img/alpha.png") + " link \xc3\x28\xa0 1 1\n",
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        server.set("/img/alpha.png", {200, icon});
        serveList(c.body);
        draws = c.draws;
        LogCapture log;
        IconAd* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(tiles(panel).size(), c.tiles);
        EXPECT_LE(panel->getIconCount(), 4);
        EXPECT_LT(log.lines().size(), 5000u);
    }
}

TEST_F(PromoTest, NetworkDownShowsTheBuiltInIconsWithTheirStorePages) {
    struct Case {
        const char* name;
        bool refused;
    };
    for (const Case& c : {Case{"connection refused", true}, Case{"server error", false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.refused)
            eng::Settings::getInstance().set("icon_list_url", "http://127.0.0.1:1/x");
        else
            server.set(kListPath, {500, "busy"});
        LogCapture log;
        IconAd* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(log.contains("IconAd: 通信エラー"));
        EXPECT_EQ(panel->getIconCount(), 0);
        EXPECT_TRUE(panel->getDispNames().empty());

        eng::Node* menu = childOf(panel, "Menu");
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getChildren().size(), 4u);
        const Names images = {"hoshi_catch.png", "kumo_jump.png", "sakana_swim.png",
                              "yuki_run.png"};
        std::vector<eng::Vec2> captions;
        for (eng::Node* n : panel->getChildren())
            if (n->className() == "Label" && !n->textValue().empty())
                captions.push_back(n->getPosition());
        EXPECT_EQ(captions, (std::vector<eng::Vec2>{{45, 8}, {122, 8}, {199, 8}, {276, 8}}));

        for (size_t i = 0; i < 4; ++i) {
            auto* item = static_cast<eng::MenuItem*>(menu->getChildren()[i]);
            EXPECT_EQ(item->getNormalImage()->imageName(), images[i]);
            eng::Vec2 at = menu->convertToWorldSpace(item->getPosition());
            // Under its caption, like the downloaded tiles.
            EXPECT_NEAR(at.x, 45 + 77.0f * i, 1.0f);
            events.clear();
            engine->tap(at);
            frames(1);
            std::string shortName = images[i].substr(0, images[i].size() - 4);
            EXPECT_EQ(events, (Names{"sound cursor27.wav",
                                     "host openPage https://play.example.com/store/apps/"
                                     "details?id=com.skyvoltgames." +
                                         shortName}));
        }
    }
}

TEST_F(PromoTest, ListAndPicturesComeOverHttpsWithTheGivenCertificate) {
    testing_support::LocalHttpsServer https;
    ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
    https.put("/img/alpha.png", icon);
    https.put(kListPath, "alpha " + https.url("/img/alpha-hd.png") + " link title 1 1\n");
    eng::Settings::getInstance().set("icon_list_url", https.url(kListPath));

    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "trusted" : "unknown certificate");
        eng::HttpClient::getInstance()->setCaFile(trusted ? https.caFile() : "");
        LogCapture log;
        IconAd* panel = showPanel();
        ASSERT_NE(panel, nullptr);
        if (trusted) {
            ASSERT_EQ(tiles(panel).size(), 1u);
            EXPECT_NE(childOf(tiles(panel)[0], "Menu"), nullptr) << "picture arrived";
        } else {
            EXPECT_TRUE(log.contains("IconAd: 通信エラー"));
        }
    }
    eng::HttpClient::getInstance()->setCaFile("");
}

// An HTTPS list could point at plain-HTTP pictures, which were fetched and shown: what comes over
// HTTPS loads its pictures over HTTPS only.
TEST_F(PromoTest, HttpsListLoadsItsPicturesOverHttpsOnly) {
    testing_support::LocalHttpsServer https;
    ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
    https.put("/img/alpha.png", icon);
    server.set("/img/beta.png", {200, icon});
    https.put(kListPath, "alpha " + https.url("/img/alpha-hd.png") + " link/alpha t 0 1\n" +
                             "beta " + server.url("/img/beta-hd.png") + " link/beta t 0 1\n");
    eng::Settings::getInstance().set("icon_list_url", https.url(kListPath));
    eng::HttpClient::getInstance()->setCaFile(https.caFile());
    draws = {0, 0, 0};
    LogCapture log;
    IconAd* panel = showPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(tileNames(panel), (Names{"alpha", "beta"}));
    EXPECT_NE(childOf(tiles(panel)[0], "Menu"), nullptr) << "the HTTPS picture is shown";
    EXPECT_TRUE(tiles(panel)[1]->getChildren().empty()) << "the HTTP one stays blank";
    EXPECT_TRUE(server.requested().empty()) << "and is not even asked for";
    EXPECT_TRUE(log.contains("IconAd: a picture not over https on an https list is not fetched"));
    eng::HttpClient::getInstance()->setCaFile("");
}

TEST_F(PromoTest, PanelThatLeftTheScreenStillFillsAndIsThenFreed) {
    serveList(entry("alpha") + "\n" + entry("beta") + "\n");
    draws = {1, 1};
    eng::TextureCache::getInstance().addImage("icon_back.png");
    eng::Director::getInstance()->runWithScene(eng::Scene::create());
    frames(1);
    long baseline = eng::Ref::liveObjects();

    eng::Scene* scene = eng::Scene::create();
    IconAd* panel = IconAd::create();
    panel->showIcon();
    scene->addChild(panel);
    eng::Director::getInstance()->replaceScene(scene);
    for (int i = 0; i < 10 && tiles(panel).empty(); ++i) frames(1);
    ASSERT_EQ(tiles(panel).size(), 2u);
    // Their pictures are still on the way when the title is left. The test holds the first
    // tile to look at it; only its own request holds the second.
    eng::RefPtr<IconAdOne> tile(tiles(panel)[0]);
    ASSERT_EQ(childOf(tile.get(), "Menu"), nullptr);
    // On a phone the pictures can come many frames later; here the end of a frame is run
    // early, so that the panel is really gone before they are handed over.
    panel->removeFromParent();
    eng::AutoreleasePool::current().clear();
    frames(3);
    EXPECT_FALSE(tile->isRunning());
    EXPECT_NE(childOf(tile.get(), "Menu"), nullptr);
    tile.reset();
    frames(2);
    EXPECT_EQ(eng::Ref::liveObjects(), baseline);
}

} // namespace
} // namespace promo
