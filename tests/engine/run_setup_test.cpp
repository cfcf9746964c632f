// What every runtime reads before its first frame, with the page's way of giving settings.
#include "TestSupport.h"
#include "core/RunSetup.h"
#include "eng/FileUtils.h"
#include "eng/Settings.h"
#include <gtest/gtest.h>

using testing_support::TempDir;
using testing_support::writeText;

// A page gives its settings as text: that text is read instead of the data folder's file, and a
// bad line in it stops the start just as a bad file does.
TEST(RunSetup, SettingsGivenByTheProgramStandInForTheDataFoldersFile) {
    TempDir data;
    writeText(data.file("settings.ini"), "no_such_key = 1\n");
    eng::Settings::getInstance().declare("run_setup_colour", "red");
    eng::RunOptions o;
    o.dataDir = data.path();
    o.settingsIni = "run_setup_colour = blue\n";
    std::vector<eng::ScriptCommand> script;
    std::string error;
    EXPECT_TRUE(eng::prepareRun(o, script, error)) << error;
    EXPECT_EQ(eng::Settings::getInstance().get("run_setup_colour"), "blue");
    EXPECT_EQ(eng::FileUtils::getInstance().getWritablePath(), data.path() + "/");

    o.settingsIni = "run_setup_colour = green\nrun_setup_size = 3\n";
    EXPECT_FALSE(eng::prepareRun(o, script, error));
    EXPECT_EQ(error, "settings.ini line 2: unknown setting 'run_setup_size'");

    o.settingsIni.reset();
    EXPECT_FALSE(eng::prepareRun(o, script, error));
    EXPECT_NE(error.find("no_such_key"), std::string::npos) << error;
}
