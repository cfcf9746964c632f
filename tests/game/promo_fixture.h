// The promotion strip on the headless engine, fed by a loopback server, with a recording host
// and a scripted random source.
#pragma once
#include "GameTest.h"
#include "IconAd.h"
#include "IconAdOne.h"
#include "LocalHttpServer.h"
#include "RecordingHost.h"
#include "eng/Engine.h"

namespace promo {

inline constexpr const char* kListPath = "/icon/txt/list_android.txt";

class PromoTest : public testing_support::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        hostCalls.clear(), events.clear(), draws.clear();
        nextDraw = 0, drawsTaken = 0, afterDraws = 1;
        eng::Settings::getInstance().set("icon_list_url", server.url(kListPath));
        eng::Host::install(std::make_unique<testing_support::RecordingHost>(
            &hostCalls, [this](const testing_support::RecordingHost::Call& c) {
                events.push_back("host " + c.method + " " + (c.args.empty() ? "" : c.args[0]));
            }));
        eng::Audio::getInstance().setPlayObserver(
            [this](const std::string& f) { events.push_back("sound " + f); });
        IconAd::setRandomSource([this]() -> long {
            ++drawsTaken;
            return nextDraw < draws.size() ? draws[nextDraw++] : afterDraws;
        });
        icon = testing_support::readText(std::string(SKYVOLT_SOURCE_ASSETS) +
                                         "/normal/hoshi_catch.png");
    }
    void TearDown() override {
        IconAd::setRandomSource({});
        eng::Host::install(nullptr);
        GameTest::TearDown();
    }

    /// One list line whose picture is served at /img/NAME.png (listed as NAME-hd.png).
    std::string entry(const std::string& name, const std::string& weight = "1",
                      const std::string& flag = "0") {
        server.set("/img/" + name + ".png", {200, icon});
        return name + " " + server.url("/img/" + name + "-hd.png") + " https://store.example/" +
               name + " " + name + "_title " + flag + " " + weight;
    }
    void serveList(const std::string& body) { server.set(kListPath, {200, body}); }

    /// A running scene with a panel that has asked for its list.
    IconAd* showPanel() {
        eng::Scene* scene = eng::Scene::create();
        IconAd* panel = IconAd::create();
        EXPECT_NE(panel, nullptr);
        if (!panel) return nullptr;
        panel->showIcon();
        scene->addChild(panel);
        eng::Director::getInstance()->runWithScene(scene);
        settle();
        return panel;
    }
    /// Enough frames for the list and then every picture to be answered.
    void settle() { frames(6); }

    static std::vector<IconAdOne*> tiles(IconAd* panel) {
        std::vector<IconAdOne*> out;
        for (eng::Node* c : panel->getChildren())
            if (auto* t = dynamic_cast<IconAdOne*>(c)) out.push_back(t);
        return out;
    }
    /// The app names of the tiles, in slot order (from their links).
    static std::vector<std::string> tileNames(IconAd* panel) {
        std::vector<std::string> out;
        for (IconAdOne* t : tiles(panel))
            out.push_back(t->getLinkUrl().substr(t->getLinkUrl().rfind('/') + 1));
        return out;
    }
    static eng::Node* childOf(eng::Node* n, const std::string& cls) {
        for (eng::Node* c : n->getChildren())
            if (c->className() == cls) return c;
        return nullptr;
    }

    testing_support::LocalHttpServer server;
    std::vector<testing_support::RecordingHost::Call> hostCalls;
    std::vector<std::string> events;
    std::vector<long> draws;
    size_t nextDraw = 0;
    long afterDraws = 1; // what the source gives once the script is used up
    int drawsTaken = 0;
    std::string icon;
};

} // namespace promo
