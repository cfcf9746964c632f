// The real binary when the device takes things away: the renderer with every texture (a phone's
// graphics context lost while the app was away) and memory (the system asking for some back).
#include "LocalHttpServer.h"
#include "TestSupport.h"

namespace {

using testing_support::eventsOf;
using testing_support::LocalHttpServer;
using testing_support::readText;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;
using testing_support::writeText;

// A title strip of downloaded icons with Japanese captions: pictures from memory and labels.
struct IconServer {
    LocalHttpServer http;
    IconServer() {
        const std::string assets = SKYVOLT_SOURCE_ASSETS;
        http.set("/a.png", {200, readText(assets + "/Retina/kumo_jump.png")});
        // One icon besides the game's own line: the draw of the slots has nothing to choose.
        http.set("/list.txt",
                 {200, "a " + http.url("/a.png") + " https://x.example/a あるふぁ 1 0\n" +
                           "skyvolt x y z 0 0\n"});
    }
    std::string setting() const { return "icon_list_url=" + http.url("/list.txt"); }
};

std::vector<std::string> logLines(const RunResult& r, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : eventsOf(r.trace, "log"))
        if (e["text"].str().rfind(prefix, 0) == 0) out.push_back(e["text"].str());
    return out;
}

RunResult run(const TempDir& dir, const std::string& script, std::vector<std::string> extra) {
    writeText(dir.file("script.txt"), script);
    std::vector<std::string> args = {"--headless", "--no-draw", "--data-dir",
                                     dir.path(),   "--script",  dir.file("script.txt")};
    args.insert(args.end(), extra.begin(), extra.end());
    return runSkyvolt(args);
}

TEST(DeviceEvents, AfterTheRendererIsMadeAnewEveryScreenDrawsAsBefore) {
    IconServer icons;
    struct Case {
        const char* name;
        std::string before; // script lines up to the frame shown (frame 100)
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"title with its downloaded strip", "", {}},
        {"a stage", "", {"--stage", "3"}},
        {"the pause dialog in a climb", "40 down 0 200 60\n80 key 6\n", {"--stage", "1"}},
        {"stage select", "40 tap 160 232\n", {}},
    };
    for (const char* frameSize : {"360x640", "640x1136", "1080x1920"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + frameSize);
            TempDir dir;
            runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()});
            const std::string a = dir.file("before.png"), b = dir.file("after.png");
            std::vector<std::string> options = c.options;
            options.insert(options.end(), {"--frame-size", frameSize, "--set", icons.setting()});
            RunResult r = run(dir,
                              c.before + "100 screenshot " + a + "\n101 device-reset\n" +
                                  "101 screenshot " + b + "\n102 quit\n",
                              options);
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string shot = readText(a);
            ASSERT_FALSE(shot.empty());
            EXPECT_TRUE(shot == readText(b)) << "the frame after the reset differs";
            const auto said = logLines(r, "renderer: made anew");
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find(", 0 lost"), std::string::npos) << said[0];
        }
    }
}

// The pictures the title decoded ahead for stage select go, the ones on screen stay; the title
// and the next screen still draw as they do without the drop.
TEST(DeviceEvents, LowMemoryDropsWhatCanBeMadeAgainAndTheGameDrawsOn) {
    IconServer icons;
    std::vector<std::string> shots[2];
    for (bool low : {false, true}) {
        SCOPED_TRACE(low ? "with the drop" : "without");
        TempDir dir;
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()});
        std::string script = low ? "100 low-memory\n" : "";
        script += "101 screenshot " + dir.file("title.png") + "\n110 tap 160 232\n" +
                  "200 screenshot " + dir.file("select.png") + "\n201 tap 51 408\n" +
                  "300 screenshot " + dir.file("stage.png") + "\n301 quit\n";
        RunResult r = run(dir, script, {"--set", icons.setting()});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const char* f : {"title.png", "select.png", "stage.png"}) {
            shots[low].push_back(readText(dir.file(f)));
            EXPECT_FALSE(shots[low].back().empty()) << f;
        }
        const auto said = logLines(r, "low memory: dropped ");
        if (!low) {
            EXPECT_TRUE(said.empty());
            continue;
        }
        ASSERT_EQ(said.size(), 1u);
        // Stage select's six pictures were decoded ahead and only the cache held them.
        const int count = std::atoi(said[0].c_str() + std::string("low memory: dropped ").size());
        EXPECT_GE(count, 6) << said[0];
    }
    for (size_t i = 0; i < shots[0].size(); ++i)
        EXPECT_TRUE(shots[0][i] == shots[1][i]) << "screen " << i << " draws otherwise";
}

} // namespace
