// A missing or corrupt picture, sound or font: the real binary logs it, shows a placeholder (an
// empty picture, silence, no text) and plays on through the screens that use it.
#include "TestSupport.h"
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

const char* kNoIconServer = "icon_list_url=http://127.0.0.1:9/list_android.txt";

// The walk: the title, stage select, stage 1 launched and missed, then stage 20's recorded win
// up to the clear screen. Drawn, so the renderer meets the placeholders too.
struct Walk {
    int status = 0;
    std::vector<Json> trace;
    std::string err;
};

// Plays three runs on one data folder, so what the first saves is there for the next, and joins
// their traces in order. The asset folder and font configuration travel as environment variables
// of the test process itself, so they are removed before returning; otherwise the next walk would
// inherit them.
Walk walk(const std::string& assets, const std::string& fontConfig) {
    TempDir dir;
    setenv("SKYVOLT_ASSETS", assets.c_str(), 1);
    if (!fontConfig.empty()) setenv("FONTCONFIG_FILE", fontConfig.c_str(), 1);
    Walk w;
    std::vector<std::string> common = {"--headless", "--data-dir", dir.path(), "--set",
                                       kNoIconServer};
    auto add = [&](RunResult r) {
        // The first nonzero status wins: runs ending 0, 2, 1 give 2, so a later good run cannot
        // hide a failure.
        w.status = w.status ? w.status : r.status;
        w.err += r.err;
        w.trace.insert(w.trace.end(), r.trace.begin(), r.trace.end());
    };
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = common;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    // A fresh data folder opens on help, so that launch is spent here and the taps scripted below
    // meet the title instead.
    add(runSkyvolt(with({"--frames", "30"})));           // the first launch: help
    writeText(dir.file("walk.txt"), "10 tap 160 232\n"   // start
                                    "50 tap 51 408\n"    // stage 1
                                    "100 down 1 80 60\n" // launch the hero, then let him fall
                                    "106 up 1 80 60\n"
                                    "700 screenshot " +
                                        dir.file("a.png") + "\n");
    add(runSkyvolt(with({"--frames", "800", "--script", dir.file("walk.txt")})));
    // Opens stage 20 directly. With --no-draw only a script's screenshot frames are drawn; drawing
    // every frame is left to the run before.
    add(runSkyvolt(with({"--no-draw", "--stage", "20", "--frames", "1500", "--script",
                         std::string(SKYVOLT_FIXTURES) + "/runs/stage20.txt"})));
    unsetenv("SKYVOLT_ASSETS");
    unsetenv("FONTCONFIG_FILE");
    return w;
}

// The layer names in the order they appeared, repeats included, so comparing two lists compares
// the whole path through the screens.
std::vector<std::string> layers(const std::vector<Json>& trace) {
    std::vector<std::string> out;
    for (auto& e : eventsOf(trace, "scene")) out.push_back(e["layer"].str());
    return out;
}

// Compares the whole text, so a line that merely contains the expected words does not count.
bool logged(const std::vector<Json>& trace, const std::string& text) {
    for (auto& e : eventsOf(trace, "log"))
        if (e["text"].str() == text) return true;
    return false;
}

// The walk with intact assets gives the reference list of layers. Each case then damages one file
// in its own copy of the assets and repeats the walk, which must exit with 0, log the expected
// line and, where sameWalk is set, pass through the same layers.
TEST(BadAssets, MissingOrCorruptFilesAreLoggedAndPlayGoesOn) {
    const Walk intact = walk(SKYVOLT_SOURCE_ASSETS, "");
    ASSERT_EQ(intact.status, 0) << intact.err;
    const auto intactLayers = layers(intact.trace);
    // The reference must itself end on the clear screen, or matching lists would say nothing about
    // the later screens.
    ASSERT_EQ(intactLayers.back(), "ClearLayer");

    enum Damage { Missing, Corrupt, Truncated };
    struct Case {
        std::string file; // in both picture folders, or at the root for sounds
        Damage damage;
        std::string line; // the log line that must appear
        bool sameWalk;    // the walk still reaches the same screens (false for its buttons)
    };
    const Case cases[] = {
        {"title_back.png", Missing, "texture: title_back.png not found", true},
        {"title_back.png", Corrupt, "texture: cannot decode title_back.png", true},
        {"player_none.png", Truncated, "texture: cannot decode player_none.png", true},
        {"game_back_all.png", Missing, "texture: game_back_all.png not found", true},
        {"number_25_40.png", Corrupt, "texture: cannot decode number_25_40.png", true},
        {"clear_back.png", Truncated, "texture: cannot decode clear_back.png", true},
        {"title_btn_start.png", Missing, "texture: title_btn_start.png not found", false},
        {"cursor27.wav", Missing, "audio: cannot load cursor27.wav", true},
        {"fire00.wav", Corrupt, "audio: cannot load fire00.wav", true},
        {"Clapping_short.mp3", Corrupt, "audio: cannot load Clapping_short.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.damage == Missing ? " missing" : " damaged"));
        TempDir assets;
        // A new copy for each case keeps the source assets whole and stops one case's damage from
        // showing in the next.
        fs::copy(SKYVOLT_SOURCE_ASSETS, assets.path(), fs::copy_options::recursive);
        bool picture = c.file.ends_with(".png");
        std::vector<std::string> paths;
        // Both copies of a picture are damaged, so an intact one in the other folder cannot stand
        // in for it.
        if (picture)
            paths = {assets.file("normal/" + c.file), assets.file("Retina/" + c.file)};
        else
            paths = {assets.file(c.file)};
        for (const std::string& p : paths) {
            // Without this check a misspelt or renamed file would pass for a missing one, and the
            // Corrupt case would create it.
            ASSERT_TRUE(fs::exists(p)) << "missing fixture " << p;
            // Corrupt keeps the first 16 bytes, so the file still begins like its kind, and puts
            // 4000 filler bytes after them. Truncated keeps the leading third: 9000 bytes become
            // 3000.
            std::string bytes = readText(p);
            if (c.damage == Missing)
                fs::remove(p);
            else if (c.damage == Corrupt)
                writeText(p, bytes.substr(0, 16) + std::string(4000, '\x7f'));
            else
                writeText(p, bytes.substr(0, bytes.size() / 3));
        }
        Walk w = walk(assets.path(), "");
        EXPECT_EQ(w.status, 0) << w.err.substr(0, 2000);
        EXPECT_TRUE(logged(w.trace, c.line));
        if (c.sameWalk) {
            EXPECT_EQ(layers(w.trace), intactLayers);
        }
    }

    // No font at all: the captions are left out, with a line, and nothing else changes.
    TempDir fonts;
    // The only font folder named here is never created, so fontconfig finds no fonts. Its cache
    // stays in the temporary folder too, away from the user's own.
    writeText(fonts.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                            fonts.path() + "/none</dir><cachedir>" + fonts.path() +
                                            "/cache</cachedir></fontconfig>\n");
    Walk w = walk(SKYVOLT_SOURCE_ASSETS, fonts.file("fonts.conf"));
    EXPECT_EQ(w.status, 0) << w.err.substr(0, 2000);
    EXPECT_EQ(layers(w.trace), intactLayers);
    bool fontLine = false;
    for (auto& e : eventsOf(w.trace, "log")) fontLine |= e["text"].str().rfind("label: ", 0) == 0;
    EXPECT_TRUE(fontLine) << "no log line for the missing font";
}

} // namespace

namespace {

// Depth first, each parent before its children. The pointers lead into the given tree, which must
// outlive them.
void collectLabels(const Json& node, std::vector<const Json*>& out) {
    if (node["class"].str() == "Label") out.push_back(&node);
    for (const Json& c : node["children"].items) collectLabels(c, out);
}

// The title's captions with the font library as given (empty: the installed one).
struct Captions {
    RunResult run;
    std::vector<std::string> labelLines;
    std::vector<double> widths;
};

// Launches twice on one new data folder: the first run uses up the help screen, the second writes
// the title's node tree to a file at frame 3 and quits at frame 4. An empty library name leaves
// the environment as it is.
Captions titleCaptions(const std::string& fontLibrary) {
    TempDir dir;
    if (!fontLibrary.empty()) setenv("SKYVOLT_FONT_LIBRARY", fontLibrary.c_str(), 1);
    std::vector<std::string> args = {"--headless", "--data-dir", dir.path(), "--set",
                                     kNoIconServer};
    std::vector<std::string> help = args;
    help.insert(help.end(), {"--frames", "2"});
    runSkyvolt(help);
    writeText(dir.file("title.txt"), "3 dump " + dir.file("title.json") + "\n4 quit\n");
    args.insert(args.end(), {"--script", dir.file("title.txt")});
    Captions c;
    c.run = runSkyvolt(args);
    unsetenv("SKYVOLT_FONT_LIBRARY");
    for (auto& e : eventsOf(c.run.trace, "log"))
        if (e["text"].str().rfind("label: ", 0) == 0) c.labelLines.push_back(e["text"].str());
    // Without a dump the widths stay empty, so the caller's check for four captions fails instead
    // of the parser meeting a file that is not there.
    if (!std::filesystem::exists(dir.file("title.json"))) return c;
    Json dump = Json::parse(readText(dir.file("title.json")));
    std::vector<const Json*> labels;
    collectLabels(dump["root"], labels);
    // The first element of size is the width; it is copied out because the labels point into dump,
    // which ends with this function.
    for (const Json* l : labels) c.widths.push_back((*l)["size"][0].num());
    return c;
}

TEST(BadAssets, WithoutTheFontLibraryCaptionsStayEmptyWithOneLine) {
    const Captions intact = titleCaptions("");
    ASSERT_EQ(intact.run.status, 0) << intact.run.err;
    ASSERT_EQ(intact.widths.size(), 4u) << "the strip's four captions";
    for (double w : intact.widths) EXPECT_GT(w, 10);
    // front() is reached only when the expectation fails, and then there is a line to show.
    EXPECT_TRUE(intact.labelLines.empty()) << intact.labelLines.front();

    const Captions missing = titleCaptions("libskyvolt-no-such-ttf.so.0");
    ASSERT_EQ(missing.run.status, 0) << missing.run.err;
    ASSERT_EQ(missing.widths.size(), 4u) << "the captions are still there, without text";
    // Width 0 tells a caption without text from one with it, as the intact run's are all wider
    // than 10.
    for (double w : missing.widths) EXPECT_EQ(w, 0);
    // Four captions lack the library, yet the failure must be logged once, not once for each.
    ASSERT_EQ(missing.labelLines.size(), 1u);
    EXPECT_NE(missing.labelLines[0].find("libskyvolt-no-such-ttf.so.0"), std::string::npos)
        << missing.labelLines[0];
}

} // namespace
