#include "sdl/FontStore.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/SafeText.h"
#include "eng/View.h"
#include "sdl/FontWork.h"
#include <algorithm>
#include <cmath>
#include <map>

namespace eng::font_store {

namespace {

// Never freed, so font work still running at exit touches nothing that is gone.
struct FontState {
    std::map<std::string, FontFile> resolved; // font name -> file
    bool fallbackKnown = false;
    FontFile fallback;
    std::map<std::pair<std::string, int>, TTF_Font*> open;
    std::map<std::string, bool> told;
    std::vector<std::string> notes; // log lines from the font work, written on the main thread
};

FontState& state() {
    static auto& s = *new FontState;
    return s;
}

// "Arial-BoldMT" is a PostScript name: family before the dash, style after it.
std::string fontconfigPattern(const std::string& name) {
    std::string family = name, style;
    auto dash = name.find('-');
    if (dash != std::string::npos) family = name.substr(0, dash), style = name.substr(dash + 1);
    std::string p = family;
    if (style.find("Bold") != std::string::npos) p += ":bold";
    if (style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos)
        p += ":italic";
    return p;
}

FontFile resolve(const std::string& name) {
    auto& cache = state().resolved;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    return cache[name] = platform_fonts::find(fontconfigPattern(name), state().notes);
}

FontFile fallbackFont() {
    FontState& st = state();
    if (!st.fallbackKnown) st.fallback = platform_fonts::find("sans-serif:bold:lang=ja", st.notes);
    st.fallbackKnown = true;
    return st.fallback;
}

} // namespace

const FontLib* fontsReady() {
    font_work::waitIdle();
    FontState& st = state();
    for (const std::string& line : st.notes) log("%s", line.c_str());
    st.notes.clear();
    const FontLib* lib = fontLib();
    if (!lib) tellOnce("#lib", "label: " + fontLibFailure() + "; labels stay empty");
    return lib;
}

TTF_Font* openFont(const FontLib& ttf, const FontFile& f, int px) {
    if (f.path.empty()) return nullptr;
    if (!ttf.wasInit() && ttf.init() != 0) return nullptr;
    auto& fonts = state().open;
    auto key = std::make_pair(f.path + "#" + std::to_string(f.index), px);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* font = ttf.openFontIndex(f.path.c_str(), px, f.index);
    if (!font) state().notes.push_back("label: cannot open font " + f.path);
    return fonts[key] = font;
}

bool coversText(const FontLib& ttf, TTF_Font* font, const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) return false; // broken text: leave it to the fallback font
        i += n;
        if (cp == '\n' || cp == '\r') continue;
        if (!ttf.glyphIsProvided32(font, cp)) return false;
    }
    return true;
}

TTF_Font* fontFor(const FontLib& ttf, const std::string& name, const std::string& text, int px,
                  FontFile& file) {
    file = resolve(name);
    TTF_Font* f = openFont(ttf, file, px);
    if (!f || !coversText(ttf, f, text)) {
        file = fallbackFont();
        f = openFont(ttf, file, px);
    }
    return f;
}

void openAhead(const std::vector<std::pair<std::string, int>>& wanted) {
    const FontLib* ttf = fontLib();
    if (!ttf) return;
    for (auto& [name, px] : wanted) {
        openFont(*ttf, resolve(name), px);
        openFont(*ttf, fallbackFont(), px);
    }
}

void closeFonts() {
    auto& fonts = state().open;
    for (auto it = fonts.begin(); it != fonts.end();) {
        if (!it->second) {
            ++it;
            continue;
        }
        fontLib()->closeFont(it->second); // loaded, as the font was opened through it
        it = fonts.erase(it);
    }
    // The pages freed here are given back by the main thread's next trim (the texture cache's,
    // as a screen goes): trimming here too did not lower the trips' peak, and two trims at
    // once are not safe under the sanitizers.
    unloadFontLib();
}

size_t openFontCount() {
    size_t n = 0;
    for (auto& [key, font] : state().open) n += font != nullptr;
    return n;
}

void tellOnce(const std::string& key, const std::string& line) {
    bool& told = state().told[key];
    if (!told) log("%s", line.c_str());
    told = true;
}

float drawScale() {
    Director* d = Director::getInstance();
    const View* view = d->getOpenGLView();
    const float scale = view ? view->getScale() : 0;
    return scale > 0 && std::isfinite(scale) ? scale : d->getContentScaleFactor();
}

int pixelSize(float size) {
    return std::max(1, static_cast<int>(std::lround(size * drawScale())));
}

} // namespace eng::font_store
