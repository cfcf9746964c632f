/*
 * Fills a texture from a decoded picture by ranges of rows: start pairs the two and fixes the band
 * height, then repeated step calls advance rows_ to the picture's height.
 */
#include "sdl/BandedUpload.h"
#include "sdl/SdlHandles.h"
#include <algorithm>

namespace eng {

std::unique_ptr<BandedUpload> BandedUpload::start(const std::string& file, Image* decoded) {
    SDL_Surface* surface = decoded ? backend::sdl(decoded->handle()) : nullptr;
    if (!surface || size_t(surface->pitch) * surface->h <= 2 * kBandBytes) return nullptr;
    RefPtr<Texture> t(Texture::createToFill(decoded->handle(), decoded->isOpaque()));
    if (!t) return nullptr;
    std::unique_ptr<BandedUpload> u(new BandedUpload());
    u->file_ = file;
    u->image_.reset(decoded);
    u->texture_ = t;
    // A pitch of 8192 bytes gives 1048576 / 8192 = 128 rows; the minimum of 1 keeps step advancing
    // when one row exceeds a band.
    u->bandRows_ = static_cast<int>(std::max<size_t>(1, kBandBytes / surface->pitch));
    return u;
}

bool BandedUpload::step(bool all) {
    const int h = texture_->getPixelsHigh();
    const int rows = all ? h - rows_ : std::min(bandRows_, h - rows_);
    texture_->uploadRows(image_->handle(), rows_, rows);
    rows_ += rows;
    return rows_ >= h;
}

} // namespace eng
