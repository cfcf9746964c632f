// The labels' fonts ahead of time: the libraries loaded, fonts opened and closed on the font
// work, so that labels only render their glyphs.
#include "eng/Label.h"
#include "sdl/FontStore.h"
#include "sdl/FontWork.h"

namespace eng {

void Label::startFontThread() {
    font_work::start();
}

void Label::loadFontLibraries(std::function<void()> then) {
    // The longest part of the font work, and it needs no font names.
    font_work::postAhead([] { fontLib(); });
    if (then) font_work::post(std::move(then));
}

void Label::stopFontThread() {
    font_work::stop();
}

void Label::prepareFonts(const std::vector<std::pair<std::string, float>>& uses) {
    std::vector<std::pair<std::string, int>> wanted;
    for (auto& [name, size] : uses) wanted.emplace_back(name, font_store::pixelSize(size));
    font_work::postAhead([wanted] { font_store::openAhead(wanted); });
}

void Label::releaseFonts() {
    font_work::post(font_store::closeFonts);
}

} // namespace eng
