#include "eng/Residency.h"
#include "eng/Label.h"
#include "eng/Texture.h"

namespace eng::residency {

namespace {

std::vector<FontUse> g_nextFonts; // waiting for the screen that declared them to fade in

void openFonts(const std::vector<FontUse>& fonts) {
    std::vector<std::pair<std::string, float>> uses;
    for (const FontUse& f : fonts) uses.emplace_back(f.name, f.size);
    Label::prepareFonts(uses);
}

} // namespace

void screenNeeds(const ScreenNeeds& needs) {
    g_nextFonts = needs.nextFonts;
    if (!needs.fonts.empty())
        openFonts(needs.fonts);
    else if (needs.nextFonts.empty())
        Label::releaseFonts();
}

void frameDone(bool screenGone, bool transitioning) {
    // The pictures only the screen that went used: the next one reuses few of them.
    if (screenGone) TextureCache::getInstance().removeUnused();
    if (transitioning || g_nextFonts.empty()) return;
    openFonts(g_nextFonts);
    g_nextFonts.clear();
}

std::pair<size_t, size_t> lowMemory() {
    auto dropped = TextureCache::getInstance().dropRebuildable();
    dropped.second += Texture::dropScaledCopies(); // drawing makes them again
    Label::releaseFonts();
    return dropped;
}

} // namespace eng::residency
