/*
 * Paints a coloured band with a row of pictures, loading them as textures on the first draw that
 * has room. The textures belong to the renderer they were made with, so dropTextures must run
 * before that renderer goes.
 */
#include "sdl/StripPainter.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "sdl/ImageLib.h"
#include <SDL.h>
#include <algorithm>

namespace eng {

namespace {
// Only stored and reported here; draw does not look at it.
bool g_stripShown = false;
}

void showBottomStrip(bool shown) {
    g_stripShown = shown;
}
bool isBottomStripShown() {
    return g_stripShown;
}

namespace backend {

StripPainter::~StripPainter() {
    dropTextures();
}

void StripPainter::dropTextures() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    textures_.clear();
    loaded_ = false;
}

void StripPainter::draw(SDL_Renderer* r, const SDL_Rect& area) {
    if (!r || area.w <= 0 || area.h <= 0) return;
    if (!loaded_) {
        // Set before loading, so a missing picture is logged once and not on every frame.
        loaded_ = true;
        for (const std::string& name : strip_.pictures) {
            std::string path = FileUtils::getInstance().fullPathForFilename(name);
            PixelBuffer pixels;
            SDL_Surface* picture = path.empty() ? nullptr : loadPictureFile(path, pixels);
            SDL_Texture* t = picture ? SDL_CreateTextureFromSurface(r, picture) : nullptr;
            SDL_FreeSurface(picture); // before its pixels go
            if (t)
                textures_.push_back(t);
            else
                log("strip picture %s: missing", name.c_str());
        }
    }
    // A clip left by earlier drawing would cut the strip off.
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const Color4B c = strip_.colour;
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
    SDL_RenderFillRect(r, &area);
    // Also keeps the division below from dividing by zero.
    if (textures_.empty()) return;
    // Each picture in an equal cell, as tall as 80 % of the strip, keeping its shape.
    const int cell = area.w / static_cast<int>(textures_.size());
    for (size_t i = 0; i < textures_.size(); ++i) {
        int tw = 0, th = 0;
        SDL_QueryTexture(textures_[i], nullptr, nullptr, &tw, &th);
        if (tw <= 0 || th <= 0) continue;
        // The tighter limit wins. In a 1000 by 100 strip with two pictures a cell is 500 wide; a
        // 200 by 160 picture gets min(0.5, 2.25), becomes 100 by 80 and, in the first cell, sits
        // at 200, 10 from the strip's corner.
        const float scale = std::min(area.h * 0.8f / th, cell * 0.9f / tw);
        const int w = static_cast<int>(tw * scale), h = static_cast<int>(th * scale);
        SDL_Rect dst{area.x + static_cast<int>(i) * cell + (cell - w) / 2,
                     area.y + (area.h - h) / 2, w, h};
        SDL_RenderCopy(r, textures_[i], nullptr, &dst);
    }
}

} // namespace backend
} // namespace eng
