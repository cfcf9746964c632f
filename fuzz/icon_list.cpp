// Icon lists as a server might send them: the panel's parsing, direct placements and random
// fill must end, place at most four tiles, and never crash, whatever the bytes.
#include "GameSettings.h"
#include "IconAd.h"
#include "IconAdOne.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Harness {
    std::unique_ptr<eng::HeadlessEngine> engine;
    Harness() {
        eng::setLogToStderr(false);
        declareSettings();
        auto& files = eng::FileUtils::getInstance();
        files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
        files.setSearchPaths({"normal"});
        files.setSearchResolutionsOrder({"normal"});
        engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, 568), false);
        // The listed addresses are whatever the input says: nothing may reach the network.
        eng::HttpClient::getInstance()->setOffline(true);
        eng::Director::getInstance()->runWithScene(eng::Scene::create());
        // One panel now, so that the engine's caches exist before the exit handler is set and
        // are still there when it tears the engine down.
        IconAd::create();
        engine->frames(1);
    }
};

Harness* g_harness = nullptr;

void tearDown() {
    delete g_harness;
    g_harness = nullptr;
    eng::HttpClient::destroyInstance();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_harness) {
        g_harness = new Harness();
        std::atexit(tearDown);
    }
    // The draws come from the input's own bytes, so every path of the fill is reachable.
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    for (size_t i = 0; i < size && i < 16; ++i) seed = seed * 131 + data[i];
    IconAd::setRandomSource([&seed]() -> long {
        seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
        return static_cast<long>(seed & 0x7fffffff);
    });
    IconAd* panel = IconAd::create();
    if (!panel) std::abort();
    panel->retain();
    panel->fillFromList(reinterpret_cast<const char*>(data), size);
    int tiles = 0;
    for (eng::Node* c : panel->getChildren()) tiles += dynamic_cast<IconAdOne*>(c) != nullptr;
    if (tiles > 4 || tiles != panel->getIconCount()) std::abort();
    // The tiles' failed downloads come back and are handled.
    g_harness->engine->frames(2);
    panel->release();
    IconAd::setRandomSource({});
    return 0;
}
