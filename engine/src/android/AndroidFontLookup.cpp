// The phone's fonts: it has no fontconfig, so a bold sans-serif face, the Japanese one when
// asked for, found as Android documents it. One lookup of each a run.
#include "android/AndroidFonts.h"
#include "sdl/PlatformFonts.h"
#include <map>

namespace eng::platform_fonts {

bool loadLookup(std::string&) {
    return true;
}

void unloadLookup() {}

FontFile find(const std::string& pattern, std::vector<std::string>& notes) {
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    static std::map<bool, FontFile> found;
    if (auto it = found.find(ja); it != found.end()) return it->second;
    const android_fonts::FoundFont f = android_fonts::findFont(ja);
    notes.push_back(std::string("label: ") + (ja ? "Japanese" : "Latin") + " font " +
                    (f.path.empty() ? "not found" : f.path + " from " + f.how));
    return found[ja] = FontFile{f.path, f.index};
}

const OwnText* ownText() {
    return nullptr;
}

} // namespace eng::platform_fonts
