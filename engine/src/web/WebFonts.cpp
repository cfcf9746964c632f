// The page's fonts: two shipped in its data file, a Latin bold face and a Japanese bold face cut
// down to the characters the game shows; the browser's own fonts draw the rest.
#include "sdl/PlatformFonts.h"
#include "web/BrowserText.h"
#include <SDL.h>

namespace eng::platform_fonts {

bool loadLookup(std::string&) {
    return true;
}

void unloadLookup() {}

FontFile find(const std::string& pattern, std::vector<std::string>&) {
    const bool ja = pattern.find("lang=ja") != std::string::npos;
    for (const char* path :
         {ja ? "/fonts/ja-bold.otf" : "/fonts/latin-bold.ttf", "/fonts/ja-bold.otf"}) {
        if (SDL_RWops* rw = SDL_RWFromFile(path, "rb")) {
            SDL_RWclose(rw);
            return {path, 0};
        }
    }
    return {};
}

const OwnText* ownText() {
    static const OwnText browser{web::renderWithBrowserFonts, web::browserTextWidth};
    return &browser;
}

} // namespace eng::platform_fonts
