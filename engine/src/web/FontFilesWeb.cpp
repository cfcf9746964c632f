// The page ships two fonts in its data file: a Latin bold face and a Japanese bold face cut
// down to the characters the game shows. There is no font service to ask.
#include "backend/FontFiles.h"
#include <sys/stat.h>

namespace eng::backend {

namespace {
const char* const kLatin = "/fonts/latin-bold.ttf";
const char* const kJapanese = "/fonts/ja-bold.otf";

bool exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

FontFile matchFont(const std::string& pattern) {
    const char* file = pattern.find("lang=ja") != std::string::npos ? kJapanese : kLatin;
    if (!exists(file)) file = exists(kJapanese) ? kJapanese : kLatin;
    return exists(file) ? FontFile{file, 0} : FontFile{};
}

} // namespace eng::backend
