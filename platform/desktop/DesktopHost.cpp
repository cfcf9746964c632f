#include "DesktopHost.h"
#include "eng/Log.h"
#include "eng/Runtime.h"
#include "eng/Settings.h"
#include <SDL.h>

namespace {

bool isWebAddress(const std::string& url) {
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += static_cast<char>(c);
        else
            out += '%', out += hex[c >> 4], out += hex[c & 15];
    }
    return out;
}

// Only web pages are opened: anything else could make the desktop run a program.
void openWeb(const std::string& url) {
    if (!isWebAddress(url)) {
        eng::log("host: not a web address, not opened");
        return;
    }
    if (SDL_OpenURL(url.c_str()) != 0) eng::log("host: cannot open a browser: %s", SDL_GetError());
}

} // namespace

void DesktopHost::openPage(const std::string& url) {
    openWeb(url);
}

void DesktopHost::share(const std::string& text, const std::string&) {
    openWeb(eng::Settings::getInstance().get("share_intent_url") + urlEncode(text));
}

// The phone's extra views around the result screen: here a strip of ours below the game.
void DesktopHost::showExtraViews() {
    eng::showBottomStrip(true);
}
void DesktopHost::hideExtraViews() {
    eng::showBottomStrip(false);
}
