// The real binary walked through the screens by a player: title, share, stage select, stage 1;
// and the result screen's host calls around a miss.
#include "TestSupport.h"

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;
using testing_support::writeText;

// Nothing listens there, so the title's icon download fails at once.
const char* kNoIconServer = "icon_list_url=http://127.0.0.1:9/list_android.txt";

RunResult run(const TempDir& dir, const std::string& script, std::vector<std::string> extra = {}) {
    writeText(dir.file("script.txt"), script);
    std::vector<std::string> args = {"--headless", "--no-draw",  "--data-dir",
                                     dir.path(),   "--script",   dir.file("script.txt"),
                                     "--set",      kNoIconServer};
    args.insert(args.end(), extra.begin(), extra.end());
    return runSkyvolt(args);
}

bool startsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

TEST(ScreensFlow, TitleShareThenSelectThenStageOne) {
    TempDir dir;
    // The first launch shows the help; the second one opens on the title.
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()}).status,
        0);
    RunResult r = run(dir, "5 tap 264 153\n"  // share
                           "10 tap 160 232\n" // start
                           "50 tap 51 408\n"  // stage 1
                           "100 dump " +
                               dir.file("d.json") + "\n101 quit\n");
    ASSERT_EQ(r.status, 0) << r.err;

    auto scenes = eventsOf(r.trace, "scene");
    ASSERT_EQ(scenes.size(), 3u);
    const char* layers[] = {"TitleLayer", "SelectLayer", "GameLayer"};
    const double fades[] = {0, 0.5, 0.5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scenes[i]["layer"].str(), layers[i]) << i;
        EXPECT_EQ(scenes[i]["fade"].num(), fades[i]) << i;
    }
    // A button acts when the finger lifts, one frame after it went down.
    EXPECT_EQ(scenes[1]["frame"].num(), 11);
    EXPECT_EQ(scenes[2]["frame"].num(), 51);

    auto sounds = eventsOf(r.trace, "sound");
    ASSERT_EQ(sounds.size(), 3u) << "share, start and the stage button click once each";
    for (const Json& s : sounds) EXPECT_EQ(s["file"].str(), "cursor27.wav");

    auto host = eventsOf(r.trace, "host");
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0]["method"].str(), "btnTweete");
    EXPECT_EQ(host[0]["frame"].num(), 6);
    ASSERT_EQ(host[0]["args"].items.size(), 2u);
    const std::string text = host[0]["args"][0].str();
    EXPECT_TRUE(startsWith(text, "ゲームアプリ【ポムくんのフワリン】\n")) << text;
    EXPECT_NE(text.find("\n#ポムくん"), std::string::npos) << text;
    EXPECT_EQ(host[0]["args"][1].str(), "Retina/twitter_title.png");

    Json dump = Json::parse(testing_support::readText(dir.file("d.json")));
    EXPECT_EQ(dump["scene"].str(), "GameLayer");
}

TEST(ScreensFlow, ResultScreenShowsTheHostViewsAndHidesThemOnLeaving) {
    TempDir dir;
    // Launched straight up from stage 1, the hero comes back down: a miss.
    RunResult r =
        run(dir, "10 down 0 200 60\n11 up 0 200 60\n300 key 6\n340 quit\n", {"--stage", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto scenes = eventsOf(r.trace, "scene");
    ASSERT_GE(scenes.size(), 2u);
    const Json& title = scenes.back();
    const Json& result = scenes[scenes.size() - 2];
    ASSERT_EQ(result["layer"].str(), "ResultLayer");
    EXPECT_EQ(title["layer"].str(), "TitleLayer");
    EXPECT_EQ(title["fade"].num(), 0.5);
    EXPECT_EQ(title["frame"].num(), 300);

    auto host = eventsOf(r.trace, "host");
    ASSERT_EQ(host.size(), 2u);
    EXPECT_EQ(host[0]["method"].str(), "showAllJNI");
    EXPECT_EQ(host[0]["frame"].num(), result["frame"].num());
    EXPECT_EQ(host[1]["method"].str(), "hideAllJNI");
    EXPECT_EQ(host[1]["frame"].num(), 300);
    for (const Json& h : host) EXPECT_TRUE(h["args"].items.empty());
}

} // namespace
