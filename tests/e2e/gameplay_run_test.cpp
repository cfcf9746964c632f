// The real binary playing stage 1 from a script: a launch, a miss and the hand-over; a pause.
#include "TestSupport.h"
#include <functional>

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;
using testing_support::writeText;

// Writes the script into the run's own data folder and plays stage 1 from it with no window. The
// caller owns `dir`, so the dumps a script leaves there can be read until that TempDir goes out of
// scope.
RunResult play(const TempDir& dir, const std::string& script) {
    writeText(dir.file("script.txt"), script);
    return runSkyvolt({"--headless", "--no-draw", "--stage", "1", "--data-dir", dir.path(),
                       "--script", dir.file("script.txt")});
}

// Depth-first search that tests a node before its children, so an outer match wins over one nested
// in it. The result points into the tree passed in: keep that Json in a named variable for as long
// as the pointer is used. Gives nullptr when nothing matches.
const Json* findNode(const Json& node, const std::function<bool(const Json&)>& pred) {
    if (pred(node)) return &node;
    if (node.has("children"))
        for (const Json& c : node["children"].items)
            if (const Json* f = findNode(c, pred)) return f;
    return nullptr;
}

// First node in tree order whose class is exactly `cls`. Like findNode, it returns a pointer into
// `root`, or nullptr.
const Json* byClass(const Json& root, const std::string& cls) {
    return findNode(root, [&](const Json& n) { return n["class"].str() == cls; });
}

Json readDump(const std::string& path) {
    return Json::parse(testing_support::readText(path));
}

// The touch goes down at frame 10 and the launch sound must carry that same frame, so the hero
// fires on the press and not on the release at 11. The script then steers no more, and the run is
// long enough for the miss and the result screen to come before the quit at 400.
TEST(GameplayRun, LaunchMissAndResultScreenOneAndAHalfSecondsLater) {
    TempDir dir;
    RunResult r = play(dir, "10 down 0 200 60\n"
                            "11 up 0 200 60\n"
                            "400 quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    auto sounds = eventsOf(r.trace, "sound");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0]["file"].str(), "fire00.wav");
    EXPECT_EQ(sounds[0]["frame"].num(), 10);
    EXPECT_EQ(sounds[1]["file"].str(), "fm007.wav");
    // The frame of the miss is read from the trace rather than fixed, so the hand-over below is
    // measured from wherever the miss falls.
    const double missFrame = sounds[1]["frame"].num();

    // The game screen first, then the result screen, nothing else.
    auto scenes = eventsOf(r.trace, "scene");
    // Guards the `size() - 2` below, which would wrap round to a huge index if there were a single
    // scene.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2]["layer"].str(), "GameLayer");
    const Json& result = scenes.back();
    EXPECT_EQ(result["layer"].str(), "ResultLayer");
    // 90 frames at 60 a second are the one and a half seconds of the test's name.
    EXPECT_EQ(result["frame"].num() - missFrame, 90);
    EXPECT_EQ(result["fade"].num(), 0.5);
}

TEST(GameplayRun, BackKeyPausesAndTheNoButtonResumesWithTheHeroInPlace) {
    // First find the dialog's "no" button on screen.
    TempDir probe;
    // The pause key comes at frame 20 and the dump at 22, when the dialog is already in the tree.
    RunResult p = play(probe, "10 down 0 200 60\n"
                              "11 up 0 200 60\n"
                              "20 key 6\n"
                              "22 dump " +
                                  probe.file("paused.json") +
                                  "\n"
                                  "23 quit\n");
    ASSERT_EQ(p.status, 0) << p.err;
    Json paused = readDump(probe.file("paused.json"));
    const Json* dialog = findNode(
        paused["root"], [](const Json& n) { return n["image"].str() == "pause_base.png"; });
    ASSERT_NE(dialog, nullptr);
    // Finding the node proves just that it is in the tree; the flag tells that it is shown.
    ASSERT_TRUE((*dialog)["visible"].b);
    const Json* menu = byClass(*dialog, "Menu");
    ASSERT_NE(menu, nullptr);
    // The menu's first child is the "no" button. Its wx and wy go unchanged into the second run's
    // tap, so a dump and a script must share one coordinate system.
    const Json& no = (*menu)["children"][0];
    const double x = no["wx"].num(), y = no["wy"].num();

    TempDir dir;
    // The same launch again, with dumps around the pause: 19 is the last frame before the key, 30
    // is inside the pause, 40 is the frame of the tap itself, and 45 is a few frames after the
    // answer.
    RunResult r = play(dir, "10 down 0 200 60\n"
                            "11 up 0 200 60\n"
                            "19 dump " +
                                dir.file("before.json") +
                                "\n"
                                "20 key 6\n"
                                "30 dump " +
                                dir.file("during.json") +
                                "\n"
                                "40 tap " +
                                std::to_string(x) + " " + std::to_string(y) +
                                "\n"
                                "40 dump " +
                                dir.file("last.json") +
                                "\n"
                                "45 dump " +
                                dir.file("after.json") +
                                "\n"
                                "46 quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The position is copied out before the local Json `d` is destroyed. The check is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value; a missing
    // hero therefore yields 0, 0 next to the recorded failure.
    auto hero = [&](const std::string& file) {
        Json d = readDump(dir.file(file));
        const Json* h = byClass(d["root"], "Player");
        EXPECT_NE(h, nullptr) << file;
        return h ? std::pair{(*h)["x"].num(), (*h)["y"].num()} : std::pair{0.0, 0.0};
    };
    const auto before = hero("before.json");
    // Without this, a hero that never left the ground would pass the two equality checks below.
    EXPECT_GT(before.second, 40) << "climbing when the pause comes";
    EXPECT_EQ(hero("during.json"), before);
    EXPECT_EQ(hero("last.json"), before);
    EXPECT_NE(hero("after.json"), before) << "the climb goes on after the answer";

    auto pauses = eventsOf(r.trace, "pause");
    auto resumes = eventsOf(r.trace, "resume");
    ASSERT_EQ(pauses.size(), 1u);
    ASSERT_EQ(resumes.size(), 1u);
    EXPECT_EQ(pauses[0]["frame"].num(), 20);
    // The tap at frame 40 takes effect on the next frame, which is why the dump at 40 still shows
    // the hero at rest.
    EXPECT_EQ(resumes[0]["frame"].num(), 41);
    std::vector<std::string> sounds;
    for (const Json& s : eventsOf(r.trace, "sound")) sounds.push_back(s["file"].str());
    // The launch and two clicks, with no miss sound: the pause did not cost the climb.
    EXPECT_EQ(sounds, (std::vector<std::string>{"fire00.wav", "cursor27.wav", "cursor27.wav"}));
    for (const Json& s : eventsOf(r.trace, "scene")) EXPECT_NE(s["layer"].str(), "ResultLayer");
}

// A thumb put on the left pad while the dialog was up did nothing after "no" until it was lifted
// and pressed again: the hero flew straight on and the pad stayed dark.
TEST(GameplayRun, ThumbOnThePadDuringThePauseSteersAtOnceAfterNo) {
    struct Case {
        const char* name;
        const char* hold; // the left pad held until frame 100, the pause at 35
    };
    const Case cases[] = {
        {"put down while paused", "10 tap 240 60\n37 down 1 80 60\n"},
        {"lifted and put down again while paused", "30 down 1 80 60\n36 up 1 80 60\n"
                                                   "38 down 1 80 60\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The hold lines stand first though their frames 37 and 38 come after the key at 35, so
        // the test relies on lines running by frame number and not by their place in the text. The
        // game resumes at 41, the dumps at 42 and 60 fall while the pad is held, and the thumb
        // lifts at 100.
        RunResult r = play(dir, std::string(c.hold) +
                                    "35 key 6\n40 tap 104 257\n" // "no"
                                    "42 dump " +
                                    dir.file("resumed.json") +
                                    "\n"
                                    "60 dump " +
                                    dir.file("later.json") +
                                    "\n"
                                    "100 up 1 80 60\n101 quit\n");
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(eventsOf(r.trace, "resume").size(), 1u);
        EXPECT_EQ(eventsOf(r.trace, "resume")[0]["frame"].num(), 41);
        const Json resumed = readDump(dir.file("resumed.json"));
        const Json later = readDump(dir.file("later.json"));
        // The picture name alone does not single out the left pad, so a mirrored node is passed
        // over.
        const Json* pad = findNode(resumed["root"], [](const Json& n) {
            return n["image"].str() == "game_btn_push.png" && !n["flipX"].b;
        });
        ASSERT_NE(pad, nullptr);
        EXPECT_EQ((*pad)["opacity"].num(), 255) << "the left pad is lit";
        const Json* h0 = byClass(resumed["root"], "Player");
        const Json* h1 = byClass(later["root"], "Player");
        ASSERT_TRUE(h0 && h1);
        // From frame 42 to 60 the hero has 18 frames to move more than 50 to the left, with no new
        // press after the dialog closed.
        EXPECT_LT((*h1)["x"].num(), (*h0)["x"].num() - 50) << "the hero steers left";
    }
}

} // namespace
