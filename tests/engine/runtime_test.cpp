/*
 * Turns run input given as text into engine data and checks the result: a command line into
 * RunOptions, a script into ScriptCommand records, an ini text into Settings. The parsers answer
 * with a bool and an error string. Tests of good input print that string if parsing fails, while
 * tests of bad options and bad script lines search it for the culprit. Each case starts from fresh
 * local objects, so nothing carries over between cases.
 */
#include "eng/Runtime.h"
#include "eng/Settings.h"
#include <gtest/gtest.h>

using eng::ScriptCommand;

namespace {
// The vector is taken by value because argv points into its strings as mutable characters. The
// program name must go in before the pointers are gathered, since inserting moves the strings.
// argv has no closing null, so only argc marks its end: {"--frames", "10"} gives 3.
bool parseArgs(std::vector<std::string> args, eng::RunOptions& o, std::string& err) {
    args.insert(args.begin(), "skyvolt");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return eng::parseCommandLine(static_cast<int>(argv.size()), argv.data(), o, err);
}
} // namespace

TEST(CommandLine, AcceptsEveryOption) {
    eng::RunOptions o;
    std::string err;
    ASSERT_TRUE(parseArgs({"--headless", "--no-draw", "--frames", "10", "--stage", "3", "--script",
                           "s.txt", "--trace", "t.jsonl", "--data-dir", "/tmp/d", "--frame-size",
                           "480x800", "--set", "share_url=https://x/?a=b"},
                          o, err))
        << err;
    EXPECT_TRUE(o.headless && o.noDraw);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.stage, 3);
    EXPECT_EQ(o.frameW, 480);
    EXPECT_EQ(o.frameH, 800);
    // Stops the test here if nothing was stored, as the next line indexes the first entry.
    ASSERT_EQ(o.sets.size(), 1u);
    // Only the first '=' parts key from value, so the one in the query stays in the value.
    EXPECT_EQ(o.sets[0].second, "https://x/?a=b");
}

TEST(CommandLine, BadOptionsAreNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frame-size", "640"}, "--frame-size"},
        {{"--stage", "x"}, "--stage"},
        {{"--set", "novalue"}, "--set"},
        // A stage the game does not have opened an empty field with no goal.
        {{"--stage", "0"}, "--stage"},
        {{"--stage", "-3"}, "--stage"},
        {{"--stage", "21"}, "stage 21 (stages are 1 to 20)"},
    };
    for (auto& c : cases) {
        eng::RunOptions o;
        // The upper bound comes from the options, so it must be set before parsing for stage 21 to
        // be refused.
        o.stageCount = 20;
        std::string err;
        EXPECT_FALSE(parseArgs(c.args, o, err)) << c.named;
        EXPECT_NE(err.find(c.named), std::string::npos) << err;
    }
}

TEST(Script, ParsesEveryVerbAndComments) {
    std::vector<ScriptCommand> cmds;
    std::string err;
    ASSERT_TRUE(eng::parseScript("# a comment\n"
                                 "0 down 1 80 60\n"
                                 "3 move 1 90.5 61 # trailing comment\n"
                                 "5 up 1 90 61\n"
                                 "\n"
                                 "7 tap 160 284\n"
                                 "8 key 6\n"
                                 "9 screenshot /tmp/a.png\n"
                                 "9 dump /tmp/a.json\n"
                                 "10 quit\n"
                                 "11 background\n"
                                 "12 foreground\n"
                                 "13 device-reset\n"
                                 "14 low-memory\n"
                                 "2147483647 quit\n",
                                 cmds, err))
        << err;
    // Fifteen lines less one comment and one blank leave 13, so the indexes below count commands:
    // cmds[8] is "11 background".
    ASSERT_EQ(cmds.size(), 13u);
    EXPECT_EQ(cmds[8].verb, ScriptCommand::Verb::Background);
    EXPECT_EQ(cmds[9].verb, ScriptCommand::Verb::Foreground);
    EXPECT_EQ(cmds[10].verb, ScriptCommand::Verb::DeviceReset);
    EXPECT_EQ(cmds[11].verb, ScriptCommand::Verb::LowMemory);
    EXPECT_EQ(cmds[1].verb, ScriptCommand::Verb::Move);
    EXPECT_FLOAT_EQ(cmds[1].x, 90.5f);
    EXPECT_EQ(cmds[3].id, 99) << "taps use touch 99";
    EXPECT_EQ(cmds[4].code, 6);
    EXPECT_EQ(cmds[5].path, "/tmp/a.png");
    EXPECT_EQ(cmds[7].line, 10);
}

TEST(Script, MalformedLinesAreRefusedWithTheirLineNumber) {
    const char* bad[] = {"x down 1 2 3", "1 down 1 2", "1 fly 1 2 3", "1 key 9999", "1 key six",
                         "1 tap 1", "1 quit now", "-1 quit", "1 down 1 2 nan", "1 screenshot",
                         "1 background now", "1 device-reset 2",
                         // past the last frame a run can reach: the bound would overflow
                         "2147483648 quit", "9223372036854775807 key 0"};
    for (const char* line : bad) {
        std::vector<ScriptCommand> cmds;
        std::string err;
        std::string text = std::string("0 quit\n") + line + "\n";
        EXPECT_FALSE(eng::parseScript(text, cmds, err)) << line;
        EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    }
}

TEST(SettingsFile, ByteOrderMarkIsSkippedAndStrayBytesStillRefused) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    // One mark at the very start is dropped. A second one, or one opening a later line, is left in
    // front of the key and the load fails.
    const Case cases[] = {
        {"bom", "\xEF\xBB\xBFshare_url = https://a.example/\n", true},
        {"bom only", "\xEF\xBB\xBF", true},
        {"bom then comment", "\xEF\xBB\xBF# note\nshare_url=https://a.example/\n", true},
        {"bom twice", "\xEF\xBB\xBF\xEF\xBB\xBFshare_url = x\n", false},
        {"bom not at start", "# a\n\xEF\xBB\xBFshare_url = x\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Settings s;
        // Declared before loading because undeclared keys are refused, which would fail the good
        // cases too. The default differs from the expected address, so a match proves the text was
        // read.
        s.declare("share_url", "default");
        std::string err;
        EXPECT_EQ(s.loadIni(c.text, &err), c.ok) << err;
        // The mark-only text loads but sets nothing, so there is no value to compare.
        if (c.ok && c.text.find("share_url") != std::string::npos) {
            EXPECT_EQ(s.get("share_url"), "https://a.example/");
        }
    }
}
