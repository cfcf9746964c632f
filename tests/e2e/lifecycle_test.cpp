// The real binary leaving the screen and coming back (a phone's home button or a call; on the
// desktop, minimise and focus loss take the same path): the script's background/foreground.
#include "TestSupport.h"
#include <functional>

namespace {

using testing_support::eventsOf;
using testing_support::Json;
using testing_support::RunResult;
using testing_support::runSkyvolt;
using testing_support::TempDir;
using testing_support::writeText;

// The loopback address keeps the title's icon request on this machine, so these tests depend on no
// outside server.
const char* kNoIconServer = "icon_list_url=http://127.0.0.1:9/list_android.txt";

// Script and dumps share the test's own folder, which is also the data folder, so what launchOnce
// left there is seen by this run. The extra arguments go last, for example "--stage" "1" to open
// straight on a stage.
RunResult run(const TempDir& dir, const std::string& script, std::vector<std::string> extra) {
    writeText(dir.file("script.txt"), script);
    std::vector<std::string> args = {"--headless", "--no-draw",  "--data-dir",
                                     dir.path(),   "--script",   dir.file("script.txt"),
                                     "--set",      kNoIconServer};
    args.insert(args.end(), extra.begin(), extra.end());
    return runSkyvolt(args);
}

// The second launch opens on the title screen.
void launchOnce(const TempDir& dir) {
    ASSERT_EQ(
        runSkyvolt({"--headless", "--no-draw", "--frames", "2", "--data-dir", dir.path()}).status,
        0);
}

// Depth first, testing a node before its children, so the first match from the top is the one
// returned, or null when nothing matches. The pointer leads into the dump passed in, which must
// outlive it.
const Json* findNode(const Json& node, const std::function<bool(const Json&)>& pred) {
    if (pred(node)) return &node;
    if (node.has("children"))
        for (const Json& c : node["children"].items)
            if (const Json* f = findNode(c, pred)) return f;
    return nullptr;
}

Json readDump(const TempDir& dir, const std::string& name) {
    return Json::parse(testing_support::readText(dir.file(name)));
}

// A dump without the hero fails the test here but still returns 0, 0, so the caller carries on
// without following a null pointer. The numbers are copied out, which is why a temporary dump may
// be passed.
std::pair<double, double> hero(const Json& dump) {
    const Json* h =
        findNode(dump["root"], [](const Json& n) { return n["class"].str() == "Player"; });
    EXPECT_NE(h, nullptr);
    return h ? std::pair{(*h)["x"].num(), (*h)["y"].num()} : std::pair{0.0, 0.0};
}

// The dialog is recognised by its picture. Finding the node is not enough, since it can be in the
// tree while hidden, so its visible flag decides; a missing node counts as not shown.
bool dialogShown(const Json& dump) {
    const Json* d =
        findNode(dump["root"], [](const Json& n) { return n["image"].str() == "pause_base.png"; });
    return d && (*d)["visible"].b;
}

// The line ends in a newline so that callers can join it directly to the script lines around it.
std::string dumpLine(const TempDir& dir, int frame, const std::string& name) {
    return std::to_string(frame) + " dump " + dir.file(name) + "\n";
}

// The finger goes down at frame 10 and is never lifted, so the hero would keep climbing if time
// ran on. Dumps at 39, 70 and 130 cover the last frame before leaving, the time away and the wait
// in the dialog; the one at 160 follows the answer tapped at 140.
TEST(Lifecycle, BackgroundDuringAClimbFreezesAndTheReturnWaitsInThePauseDialog) {
    TempDir dir;
    RunResult r = run(dir,
                      "10 down 0 200 60\n" + dumpLine(dir, 39, "before.json") + "40 background\n" +
                          dumpLine(dir, 70, "away.json") + "100 foreground\n" +
                          dumpLine(dir, 130, "back.json") + "140 tap 104 257\n" // the dialog's "no"
                          + dumpLine(dir, 160, "after.json") + "161 quit\n",
                      {"--stage", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json back = readDump(dir, "back.json");
    const auto before = hero(readDump(dir, "before.json"));
    // Without this the equalities below would also hold for a hero who had never left the ground.
    EXPECT_GT(before.second, 100) << "climbing when the app leaves";
    EXPECT_EQ(hero(readDump(dir, "away.json")), before);
    EXPECT_EQ(hero(back), before);
    EXPECT_TRUE(dialogShown(back));
    EXPECT_FALSE(dialogShown(readDump(dir, "after.json")));
    EXPECT_NE(hero(readDump(dir, "after.json")), before) << "the climb goes on after \"no\"";

    auto pauses = eventsOf(r.trace, "pause");
    auto resumes = eventsOf(r.trace, "resume");
    ASSERT_EQ(pauses.size(), 1u);
    ASSERT_EQ(resumes.size(), 1u);
    // The pause belongs to the return at frame 100, not to the leaving at 40. The tap at 140 is
    // answered one frame later, hence 141.
    EXPECT_EQ(pauses[0]["frame"].num(), 100);
    EXPECT_EQ(resumes[0]["frame"].num(), 141);
    // The run opens directly on the stage, so its one scene event is that opening; a second would
    // mean the return had changed screens.
    EXPECT_EQ(eventsOf(r.trace, "scene").size(), 1u) << "still on the game screen";
}

TEST(Lifecycle, BackgroundOnTheTitleChangesNothing) {
    TempDir dir;
    launchOnce(dir);
    RunResult r = run(dir, "20 background\n40 foreground\n50 tap 160 232\n100 quit\n", {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(eventsOf(r.trace, "pause").empty());
    auto scenes = eventsOf(r.trace, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0]["layer"].str(), "TitleLayer");
    EXPECT_EQ(scenes[1]["layer"].str(), "SelectLayer") << "the title answers its start button";
    // A tap scripted for frame 50 shows its effect in frame 51, so the ten frames since the return
    // left no delay behind.
    EXPECT_EQ(scenes[1]["frame"].num(), 51);
}

// Leaving at 60 and returning at 70 both fall inside the fade, before the stage has taken over the
// screen. The pause therefore has to wait for the stage instead of being lost with the return.
TEST(Lifecycle, BackgroundDuringTheFadeIntoAStageEndsInThePausedStage) {
    TempDir dir;
    launchOnce(dir);
    // Stage 1's button is tapped at 50: the fade runs from 51 to 81.
    RunResult r = run(dir,
                      "10 tap 160 232\n50 tap 51 408\n60 background\n70 foreground\n" +
                          dumpLine(dir, 130, "stage.json") + "131 quit\n",
                      {});
    ASSERT_EQ(r.status, 0) << r.err;
    auto scenes = eventsOf(r.trace, "scene");
    // Title, stage select and game, in that order; the count must hold before the third entry is
    // read.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[2]["layer"].str(), "GameLayer");
    auto pauses = eventsOf(r.trace, "pause");
    ASSERT_EQ(pauses.size(), 1u);
    // At the earliest frame 91, though the app was back at 70: a pause traced during the fade
    // would fail here.
    EXPECT_GE(pauses[0]["frame"].num(), 81 + 10) << "the fade ran to its end before the pause";
    EXPECT_TRUE(eventsOf(r.trace, "resume").empty());
    Json stage = readDump(dir, "stage.json");
    EXPECT_EQ(stage["scene"].str(), "GameLayer");
    EXPECT_TRUE(dialogShown(stage));
}

// Key 6 at frame 20 brings up the pause before the app leaves, and both background and foreground
// are then sent twice. One pause event has to cover the key and both returns, and no resume may
// appear, since nobody answers the dialog.
TEST(Lifecycle, ReturnWhileAlreadyPausedKeepsOneDialogAndOnePause) {
    TempDir dir;
    RunResult r = run(dir,
                      "10 down 0 200 60\n20 key 6\n30 background\n31 background\n40 foreground\n"
                      "41 foreground\n" +
                          dumpLine(dir, 50, "d.json") + "51 quit\n",
                      {"--stage", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(eventsOf(r.trace, "pause").size(), 1u);
    EXPECT_TRUE(eventsOf(r.trace, "resume").empty());
    EXPECT_TRUE(dialogShown(readDump(dir, "d.json")));
}

} // namespace
