/*
 * Finds and reads game files and picks the folder for saved data. Reads go through
 * `fullPathForFilename`, which tries the search paths and resolution folders under the asset root
 * in order. Both folder setters leave a trailing slash, because paths are built by plain joining.
 */
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace eng {

FileUtils& FileUtils::getInstance() {
    static FileUtils f;
    return f;
}

void FileUtils::setAssetRoot(const std::string& dir) {
    root_ = dir;
    if (!root_.empty() && root_.back() != '/') root_ += '/';
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    // With an error code passed in, a path that cannot be examined counts as absent instead of
    // throwing.
    std::error_code ec;
    if (name.front() == '/') return fs::is_regular_file(name, ec) ? name : "";
    std::vector<std::string> paths = searchPaths_;
    paths.emplace_back("");
    std::vector<std::string> res = resolutions_;
    res.emplace_back("");
    // Search paths come first and the bare root last; within each, resolution folders come before
    // none. With root "assets/", search path "hd" and resolution "sd", the order is assets/hd/sd/,
    // assets/hd/, assets/sd/, assets/.
    for (const auto& sp : paths) {
        for (const auto& r : res) {
            std::string dir = root_;
            if (!sp.empty()) dir += sp + "/";
            if (!r.empty() && r != sp) dir += r + "/";
            std::string p = dir + name;
            if (fs::is_regular_file(p, ec)) return p;
        }
    }
    return "";
}

std::optional<std::string> FileUtils::getDataFromFile(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    if (p.empty()) return std::nullopt;
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file sets the fail bit on `ss`, not the bad bit on `in`, so it yields an empty
    // string rather than nullopt.
    if (in.bad()) return std::nullopt;
    return ss.str();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    // A missing file and an empty one look the same here; `getDataFromFile` tells them apart.
    return getDataFromFile(name).value_or("");
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir.empty() ? "./" : dir;
    if (writable_.back() != '/') writable_ += '/';
    std::error_code ec;
    if (!fs::exists(writable_, ec)) {
        fs::create_directories(writable_, ec);
        if (ec) log("data folder %s: %s", writable_.c_str(), ec.message().c_str());
    }
}

std::string FileUtils::defaultWritablePath(const std::string& app) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/" + app + "/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + app + "/";
    return "./";
}

} // namespace eng
