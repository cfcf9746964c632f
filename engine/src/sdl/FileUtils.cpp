/*
 * Turns asset names into paths and file contents, and keeps the folder for saved data. A name is
 * tried against the asset root, the search paths and the resolution folders until one combination
 * opens, and reading goes through that same lookup. Files are opened with assets::open, so a path
 * counts as existing when it can be opened there.
 */
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "sdl/AssetFiles.h"
#include <SDL.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace eng {

namespace {

constexpr Sint64 kMaxFile = 64 * 1024 * 1024; // assets and saves are small; refuse anything huge

SDL_RWops* openFile(const std::string& path) {
    return assets::open(path);
}

bool fileExists(const std::string& path) {
    SDL_RWops* rw = openFile(path);
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

} // namespace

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
    if (name.front() == '/') return fileExists(name) ? name : "";
    // The empty entry added last to each list makes the plain folder the final try. With root
    // "assets/", search path "ui" and resolution "hd", "a.png" is tried as assets/ui/hd/a.png,
    // assets/ui/a.png, assets/hd/a.png, then assets/a.png.
    std::vector<std::string> paths = searchPaths_;
    paths.emplace_back("");
    std::vector<std::string> res = resolutions_;
    res.emplace_back("");
    for (const auto& sp : paths) {
        for (const auto& r : res) {
            std::string dir = root_;
            if (!sp.empty()) dir += sp + "/";
            // A search path that already names the resolution folder is not doubled into "hd/hd/".
            if (!r.empty() && r != sp) dir += r + "/";
            std::string p = dir + name;
            if (fileExists(p)) return p;
        }
    }
    return "";
}

std::optional<std::string> FileUtils::getDataFromFile(const std::string& name) const {
    std::string p = fullPathForFilename(name);
    if (p.empty()) return std::nullopt;
    SDL_RWops* rw = openFile(p);
    if (!rw) return std::nullopt;
    std::string out;
    Sint64 size = SDL_RWsize(rw);
    if (size > kMaxFile) {
        log("file too large: %s", name.c_str());
        SDL_RWclose(rw);
        return std::nullopt;
    }
    if (size > 0) out.reserve(static_cast<size_t>(size));
    char buf[16384];
    for (;;) {
        size_t got = SDL_RWread(rw, buf, 1, sizeof buf);
        if (got == 0) break;
        // Checked again while reading, because SDL_RWsize returns a negative number when the size
        // is unknown.
        if (static_cast<Sint64>(out.size() + got) > kMaxFile) {
            log("file too large: %s", name.c_str());
            SDL_RWclose(rw);
            return std::nullopt;
        }
        out.append(buf, got);
    }
    SDL_RWclose(rw);
    return out;
}

// A missing file and an empty one both give "" here; getDataFromFile tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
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

} // namespace eng
