/*
 * Gathers what a run needs before it starts and gives up at the first thing wrong, leaving the
 * reason in the caller's string. Script text passes through readOutsideFile and parseScript into a
 * list ordered by frame, while settings land in the shared Settings object, where later sources
 * overwrite earlier ones. The data folder has to be set before the settings are read, because the
 * path of settings.ini is built from it.
 */
#include "core/RunSetup.h"
#include "core/Platform.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/OutsideFile.h"
#include "eng/Settings.h"
#include "eng/Trace.h"
#include <algorithm>

namespace eng {

namespace {

bool readScript(const std::string& path, std::vector<ScriptCommand>& script, std::string& error) {
    OutsideFile file = readOutsideFile(path, kMaxScriptBytes);
    if (file.status != OutsideFile::Status::Read) {
        error =
            "cannot read script " + path + ": " + (file.why.empty() ? "no such file" : file.why);
        return false;
    }
    std::string why;
    if (!parseScript(file.data, script, why)) {
        error = path + ": " + why;
        return false;
    }
    // Stable, so commands of one frame keep their order in the file: a down written before an up
    // on frame 5 still comes first.
    std::stable_sort(script.begin(), script.end(),
                     [](auto& a, auto& b) { return a.frame < b.frame; });
    return true;
}

bool loadSettings(const RunOptions& o, std::string& error) {
    Settings& settings = Settings::getInstance();
    if (o.settingsIni) {
        if (!settings.loadIni(*o.settingsIni, &error)) return false;
    } else {
        const std::string iniPath = FileUtils::getInstance().getWritablePath() + "settings.ini";
        OutsideFile ini = readOutsideFile(iniPath, kMaxSettingsBytes);
        if (ini.status == OutsideFile::Status::Refused) {
            // Not a file we can read: play on as if there were none.
            log("settings: %s %s; the built-in settings are used", iniPath.c_str(),
                ini.why.c_str());
        } else if (ini.status == OutsideFile::Status::Read && !settings.loadIni(ini.data, &error)) {
            return false;
        }
    }
    std::string why;
    // Applied after the ini text, so --set wins over it.
    for (auto& [k, v] : o.sets)
        if (!settings.set(k, v, &why)) {
            error = "option --set: " + why;
            return false;
        }
    return true;
}

} // namespace

bool prepareRun(const RunOptions& o, std::vector<ScriptCommand>& script, std::string& error) {
    if (!o.script.empty() && !readScript(o.script, script, error)) return false;
    FileUtils::getInstance().setWritablePath(
        o.dataDir.empty() ? platform::defaultDataFolder("skyvolt") : o.dataDir);
    if (!loadSettings(o, error)) return false;
    // Comes last, so a run refused for its script or settings opens no trace.
    if (!o.trace.empty() && !Trace::getInstance().open(o.trace)) {
        error = "cannot write trace " + o.trace;
        return false;
    }
    return true;
}

} // namespace eng
