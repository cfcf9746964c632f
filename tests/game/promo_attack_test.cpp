// The title screen against hostile icon servers: whatever a server sends or withholds, the
// title keeps its frames, its memory and its buttons, and leaving or quitting never waits.
#include "HostilePictures.h"
#include "IconAd.h"
#include "IconAdOne.h"
#include "LocalHttpsServer.h"
#include "StallingServer.h"
#include "TitleLayer.h"
#include "eng/PictureWorker.h"
#include "eng/ThreadWork.h"
#include "screens_fixture.h"
#include <chrono>
#include <fstream>
#include <thread>

namespace screens {
namespace {

namespace pictures = testing_support::pictures;
using Clock = std::chrono::steady_clock;
using testing_support::LocalHttpsServer;
using testing_support::StallingServer;

constexpr const char* kListPath = "/icon/txt/list_android.txt";
// Robustness bounds, far from what the attacks cost unguarded (gigabytes of pixels).
constexpr long kMaxPeakKiB = 1024 * 1024;
// The most pixel bytes one frame may copy for icons: four slots of the largest fitted icon
// (57 design pixels at twice the density). One 1024 px icon alone would be 4 MiB.
constexpr uint64_t kMaxIconBytesPerFrame = 4 * 114 * 114 * 4;

long peakKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

class AttackTest : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_TRUE(https.ok()) << "openssl s_server did not start";
        eng::HttpClient::getInstance()->setCaFile(https.caFile());
        eng::Settings::getInstance().set("icon_list_url", https.url(kListPath));
        // Frames run on as on a device, without waiting for answers or for pictures decoded
        // ahead for the next screens.
        engine->setWaitForAnswers(false);
        eng::TextureCache::getInstance().setWaitForPreloads(false);
        long next = 1;
        IconAd::setRandomSource([next]() mutable { return next++; });
        honest = testing_support::readText(std::string(SKYVOLT_SOURCE_ASSETS) +
                                           "/normal/hoshi_catch.png");
    }
    void TearDown() override {
        IconAd::setRandomSource({});
        eng::HttpClient::getInstance()->setCaFile("");
        ScreensTest::TearDown();
    }

    /// A list line for `name` whose picture is at `picture`.
    static std::string entry(const std::string& name, const std::string& picture,
                             const std::string& weight) {
        return name + " " + picture + " https://store.example/" + name + " " + name + " 0 " +
               weight + "\n";
    }

    /// One frame, its work counted, as a device would run it.
    void frame() {
        const eng::ThreadWork before = eng::threadWork();
        frames(1);
        const eng::ThreadWork& after = eng::threadWork();
        mainDecodes += after.picturesDecoded - before.picturesDecoded;
        mostBytesCopied =
            std::max(mostBytesCopied, after.pixelBytesCopied - before.pixelBytesCopied);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    template <class F> bool framesUntil(F done, double seconds) {
        auto end = Clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (Clock::now() > end) return false;
            frame();
        }
        return true;
    }
    static bool settled() {
        auto* http = eng::HttpClient::existing();
        auto* worker = eng::PictureWorker::existing();
        return (!http || http->pending() == 0) && (!worker || worker->pending() == 0);
    }
    static IconAd* panelOf(TitleLayer* title) {
        for (eng::Node* c : title->getChildren())
            if (auto* p = dynamic_cast<IconAd*>(c)) return p;
        return nullptr;
    }
    static std::vector<IconAdOne*> tiles(IconAd* panel) {
        std::vector<IconAdOne*> out;
        for (eng::Node* c : panel->getChildren())
            if (auto* t = dynamic_cast<IconAdOne*>(c)) out.push_back(t);
        return out;
    }
    /// The icon's rectangle on the screen, or an empty one for a blank slot.
    static eng::Rect iconRect(IconAdOne* tile) {
        eng::Node* menu =
            childrenOfClass(tile, "Menu").empty() ? nullptr : childrenOfClass(tile, "Menu")[0];
        if (!menu || menu->getChildren().empty()) return {};
        eng::Node* item = menu->getChildren()[0];
        const eng::Size s = item->getContentSize();
        eng::Vec2 a = item->convertToWorldSpace({0, 0}),
                  b = item->convertToWorldSpace({s.width, s.height});
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                         std::abs(b.y - a.y));
    }
    static double secondsOf(const std::function<void()>& f) {
        auto start = Clock::now();
        f();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    LocalHttpsServer https;
    std::string honest;
    uint64_t mainDecodes = 0, mostBytesCopied = 0; // on the main loop, over the frames
};

TEST_F(AttackTest, HostileIconKeepsFramesMemoryAndButtonsAndStaysInItsSlot) {
    struct Case {
        const char* name;
        std::string bytes;
        bool shown;
    };
    const Case cases[] = {
        {"jpeg then svg, 135 bytes", pictures::jpegThenSvg135(), false},
        {"jpeg then svg, 87 bytes", pictures::jpegThenSvg87(), false},
        {"png chunk declaring 2^31-1 bytes", pictures::pngEndlessChunk(), false},
        {"progressive jpeg with thousands of scans", pictures::jpegManyScans(1024, 1024, 6000),
         false},
        {"svg", pictures::svg(20000, 20000), false},
        {"tiff", pictures::tiff(20000, 20000), false},
        {"webp", pictures::webp(16000, 16000), false},
        {"png declaring 20000 x 20000", pictures::pngDeclaring(20000, 20000), false},
        {"1024 px icon", pictures::png(1024, 1024), true},
    };
    // One honest title first: fonts, badge and button pictures are loaded once per process, and
    // that first load is not what is measured here.
    https.put("/img/honest.png", honest);
    https.put(kListPath, entry("beta", https.url("/img/honest.png"), "1") +
                             entry("gamma", https.url("/img/honest.png"), "1"));
    show(TitleLayer::scene());
    ASSERT_TRUE(framesUntil(
        [&] {
            return settled() && panelOf(TitleLayer::getInstance()) &&
                   panelOf(TitleLayer::getInstance())->getIconCount() == 2;
        },
        10));
    for (int i = 0; i < 5; ++i) frame();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/img/hostile" + std::to_string(n++);
        https.put(path, c.bytes);
        https.put("/img/honest.png", honest);
        https.put(kListPath, entry("hostile", https.url(path), "0") +
                                 entry("beta", https.url("/img/honest.png"), "1") +
                                 entry("gamma", https.url("/img/honest.png"), "1") +
                                 entry("delta", https.url("/img/honest.png"), "1"));
        mainDecodes = mostBytesCopied = 0;
        show(TitleLayer::scene());
        TitleLayer* title = TitleLayer::getInstance();
        ASSERT_NE(title, nullptr);
        IconAd* panel = panelOf(title);
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(framesUntil([&] { return panel->getIconCount() == 4 && settled(); }, 10));
        for (int i = 0; i < 5; ++i) frame();

        // The frames' work, not their time (which a loaded machine sets): nothing from the
        // server is decoded on the main loop, and no frame copies more than slot-sized icons.
        EXPECT_EQ(mainDecodes, 0u) << "a picture from the server decoded on the main loop";
        EXPECT_LE(mostBytesCopied, kMaxIconBytesPerFrame);
        EXPECT_LT(peakKiB(), kMaxPeakKiB);
        std::vector<IconAdOne*> placed = tiles(panel);
        ASSERT_EQ(placed.size(), 4u);
        eng::Rect icon = iconRect(placed[0]);
        EXPECT_EQ(icon.size.width > 0, c.shown);
        EXPECT_EQ(placed[0]->getChildren().empty(), !c.shown) << "a blank slot has no caption";
        // Shown or not, every icon stays inside its 57 x 57 slot.
        for (size_t slot = 0; slot < placed.size(); ++slot) {
            eng::Rect r = iconRect(placed[slot]);
            if (r.size.width == 0) continue;
            const float x = 45 + 77.0f * slot;
            EXPECT_GE(r.getMinX(), x - 28.5f - 0.01f) << slot;
            EXPECT_LE(r.getMaxX(), x + 28.5f + 0.01f) << slot;
            EXPECT_GE(r.getMinY(), 43 - 28.5f - 0.01f) << slot;
            EXPECT_LE(r.getMaxY(), 43 + 28.5f + 0.01f) << slot;
        }
        EXPECT_GT(iconRect(placed[1]).size.width, 0) << "the honest icons still show";
        // A failure above must fail here, not crash: a crash leaves the test's server running.
        if (c.shown && !childrenOfClass(placed[0], "Menu").empty()) {
            auto* item = static_cast<eng::MenuItem*>(
                childrenOfClass(placed[0], "Menu")[0]->getChildren()[0]);
            auto* sprite = dynamic_cast<eng::Sprite*>(item->getNormalImage());
            ASSERT_NE(sprite, nullptr);
            EXPECT_LE(sprite->getTexture()->getPixelsWide(), 57) << "more pixels than the slot";
        }

        // The buttons the big icon used to cover still do what they do.
        calls.clear(), scenes.clear();
        tapAt({160, 232});
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].layer, "SelectLayer");
        EXPECT_TRUE(calls.empty()) << "a tap reached the icon's link";
        for (int i = 0; i < 40; ++i) frame();
    }
}

// How long to wait for the stalled transfers to be under way: long enough for a loaded machine to
// fetch the list and open four handshakes, short of the client's 10 s connect time-out, which
// would close them and hide a frame that waited.
constexpr double kStallWait = 8;

TEST_F(AttackTest, StalledIconsHoldNeitherTheNextListNorLeavingNorQuitting) {
    StallingServer stall;
    // An HTTPS list has its pictures over HTTPS; the server stalls the handshake instead.
    auto picture = [&](const std::string& path) { return "https" + stall.url(path).substr(4); };
    https.put(kListPath, entry("a", picture("/a.png"), "1") + entry("b", picture("/b.png"), "1") +
                             entry("c", picture("/c.png"), "1") +
                             entry("d", picture("/d.png"), "1"));
    show(TitleLayer::scene());
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 4; }, kStallWait))
        << "four icons under way";
    for (int i = 0; i < 30; ++i) frame();
    // Had a frame waited for them, they would have timed out and closed.
    EXPECT_EQ(stall.open(), 4) << "a frame waited for the stalled icons";

    // A second title while the first one's icons still stall: its list comes through.
    eng::Director::getInstance()->replaceScene(TitleLayer::scene(), 2.0f);
    IconAd* second = panelOf(TitleLayer::getInstance());
    ASSERT_NE(second, nullptr);
    int openWhenAnswered = -1;
    ASSERT_TRUE(framesUntil(
        [&] {
            if (second->getIconCount() == 0) return false;
            openWhenAnswered = stall.open();
            return true;
        },
        kStallWait));
    EXPECT_GE(openWhenAnswered, 4) << "the first title's icons were no longer stalled";
    // Once the first title is gone, its transfers are let go; the second's stall in its place.
    EXPECT_TRUE(
        framesUntil([&] { return stall.accepted() == 8 && stall.open() == 4; }, kStallWait));

    double quitting = secondsOf([this] {
        engine.reset();
        eng::HttpClient::destroyInstance();
    });
    EXPECT_LT(quitting, 1.0);
}

TEST_F(AttackTest, StalledListHoldsNeitherFramesNorLeaving) {
    StallingServer stall;
    eng::Settings::getInstance().set("icon_list_url", stall.url(kListPath));
    show(TitleLayer::scene());
    ASSERT_TRUE(framesUntil([&] { return stall.open() == 1; }, 5));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(stall.open(), 1) << "a frame waited for the stalled list";

    scenes.clear();
    auto start = Clock::now();
    tapAt(centre(childrenOfClass(TitleLayer::getInstance(), "Menu")[1]->getChildren()[0]));
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0].layer, "HelpLayer");
    // The fade, then the list's transfer let go with the title.
    EXPECT_TRUE(framesUntil([&] { return stall.open() == 0; }, 2));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
}

} // namespace
} // namespace screens
