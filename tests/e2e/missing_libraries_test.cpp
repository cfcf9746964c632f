// The desktop loads libcurl, SDL2_mixer and SDL2_image itself, after start-up. A machine without
// one of them still plays: the failure is logged, the network, the sound or the screenshot is
// simply not there.
#include "LocalHttpServer.h"
#include "TestSupport.h"
#include <cstdlib>
#include <filesystem>

namespace {

using namespace testing_support;

TEST(MissingLibraries, OneLogLineAndTheGameGoesOn) {
    struct Case {
        const char* variable;
        const char* line; // the start of the one line that says why
    };
    const Case cases[] = {{"SKYVOLT_LIBCURL", "http: cannot load libcurl: "},
                          {"SKYVOLT_LIBMIXER", "audio: cannot load SDL2_mixer: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        // A list the game would take, so a failure can only be the library's.
        LocalHttpServer server;
        server.set("/list.txt", {200, "alpha " + server.url("/a.png") + " x a 1 0\n", 0});
        TempDir dir;
        ASSERT_EQ(runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()},
                             false)
                      .status,
                  0);
        // The title twice (two requests), stage select between them.
        writeText(dir.file("script.txt"), "10 tap 160 232\n60 key 6\n110 quit\n");
        setenv(c.variable, (dir.path() + "/no-such-library.so").c_str(), 1);
        RunResult r = runSkyvolt({"--headless", "--no-draw", "--data-dir", dir.path(), "--script",
                                  dir.file("script.txt"), "--set",
                                  "icon_list_url=" + server.url("/list.txt")});
        unsetenv(c.variable);
        ASSERT_EQ(r.status, 0) << r.err;

        int why = 0, networkErrors = 0;
        for (const Json& e : eventsOf(r.trace, "log")) {
            why += e["text"].str().rfind(c.line, 0) == 0;
            networkErrors += e["text"].str() == "IconAd: 通信エラー";
        }
        EXPECT_EQ(why, 1);
        std::vector<std::string> layers;
        for (const Json& e : eventsOf(r.trace, "scene")) layers.push_back(e["layer"].str());
        EXPECT_EQ(layers, (std::vector<std::string>{"TitleLayer", "SelectLayer", "TitleLayer"}));
        // Sounds are played (and traced) whether or not they can be heard.
        EXPECT_FALSE(eventsOf(r.trace, "sound").empty());
        if (std::string(c.variable) == "SKYVOLT_LIBCURL") {
            // Each request fails as a network error would; nothing leaves the machine.
            EXPECT_EQ(eventsOf(r.trace, "http").size(), 2u);
            EXPECT_EQ(networkErrors, 2);
            EXPECT_TRUE(server.requested().empty());
        } else {
            EXPECT_EQ(networkErrors, 0);
        }
    }
}

// The game's own pictures do not need SDL2_image: without it the title is drawn as ever, and only
// what needs the library (a screenshot here) fails, saying why, while the run goes on.
TEST(MissingLibraries, WithoutTheImageLibraryThePicturesShowAndAScreenshotSaysWhy) {
    TempDir dir;
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()}, false)
            .status,
        0);
    const std::string shot = dir.file("title.png"), dump = dir.file("title.json");
    writeText(dir.file("script.txt"), "5 screenshot " + shot + "\n6 dump " + dump +
                                          "\n7 screenshot " + shot + "\n8 quit\n");
    setenv("SKYVOLT_LIBIMAGE", (dir.path() + "/no-such-library.so").c_str(), 1);
    RunResult r =
        runSkyvolt({"--headless", "--data-dir", dir.path(), "--script", dir.file("script.txt"),
                    "--set", "icon_list_url=http://127.0.0.1:9/"});
    unsetenv("SKYVOLT_LIBIMAGE");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
    int why = 0;
    for (const Json& e : eventsOf(r.trace, "log"))
        why += e["text"].str().find("cannot load SDL2_image: ") != std::string::npos;
    EXPECT_EQ(why, 2); // each screenshot says so
    // The title's background decoded without the library: its sprite has the picture's size.
    const std::string nodes = readText(dump);
    const size_t back = nodes.find("\"image\":\"title_back.png\"");
    ASSERT_NE(back, std::string::npos) << nodes.substr(0, 400);
    EXPECT_LT(nodes.find("\"size\":[320,568]", back), nodes.find('}', back));
}

} // namespace
