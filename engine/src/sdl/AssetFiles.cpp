/*
 * Opens files by path as SDL streams and reads their start or their whole content into memory.
 * Both ways of reading go through open, so a function installed with setOpener replaces SDL's file
 * access for them too. One mutex guards that shared function.
 */
#include "sdl/AssetFiles.h"
#include <SDL.h>
#include <filesystem>
#include <mutex>

namespace eng::assets {

namespace {
// Asked from the decoding workers and the font thread too.
std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}
std::function<SDL_RWops*(const std::string&)>& opener() {
    static std::function<SDL_RWops*(const std::string&)> f;
    return f;
}
} // namespace

SDL_RWops* open(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(openerMutex());
        // Called with the mutex held, so the installed function must not call open or setOpener
        // itself: the mutex is not recursive.
        if (opener()) return opener()(path);
    }
    // A folder opens for reading on Linux, and then reads as nothing.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return nullptr;
    return SDL_RWFromFile(path.c_str(), "rb");
}

size_t readHead(const std::string& path, unsigned char* out, size_t n) {
    SDL_RWops* rw = open(path);
    if (!rw) return 0;
    size_t got = 0;
    // One read may give fewer bytes than asked, so only a read of 0 ends the loop early.
    while (got < n) {
        size_t r = SDL_RWread(rw, out + got, 1, n - got);
        if (r == 0) break;
        got += r;
    }
    SDL_RWclose(rw);
    return got;
}

namespace {
template <class Bytes> Bytes readWhole(const std::string& path, size_t maxBytes) {
    Bytes bytes;
    if (SDL_RWops* rw = open(path)) {
        Sint64 n = SDL_RWsize(rw);
        // A size SDL cannot tell is negative and ends up as empty bytes, like an empty file.
        if (n > 0 && n <= Sint64(maxBytes)) {
            bytes.resize(size_t(n));
            if (SDL_RWread(rw, bytes.data(), 1, bytes.size()) != bytes.size()) bytes.clear();
        }
        SDL_RWclose(rw);
    }
    return bytes;
}
} // namespace

std::vector<unsigned char> readAll(const std::string& path, size_t maxBytes) {
    return readWhole<std::vector<unsigned char>>(path, maxBytes);
}

PixelBytes readPictureFile(const std::string& path, size_t maxBytes) {
    return readWhole<PixelBytes>(path, maxBytes);
}

void setOpener(std::function<SDL_RWops*(const std::string& path)> f) {
    std::lock_guard<std::mutex> lock(openerMutex());
    opener() = std::move(f);
}

} // namespace eng::assets
