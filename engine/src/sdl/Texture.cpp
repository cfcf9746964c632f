/*
 * Creates textures from pixels, fills them in bands and carries them across the loss of a
 * renderer. Every live Texture is in one set, which lets invalidateAll strip the SDL handles while
 * the objects and their sizes stay. restoreAll later asks each texture's source for a replacement
 * and moves its handle in, so pointers held elsewhere remain good.
 */
#include "eng/Texture.h"
#include "eng/Director.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"
#include "sdl/SdlHandles.h"

#include <set>
#include <utility>
#include <vector>

namespace eng {

namespace {
// Holds plain pointers without owning them: creation inserts, the destructor erases.
std::set<Texture*>& liveTextures() {
    static std::set<Texture*> s;
    return s;
}

// Blended by default, and smoothed when scaled: a phone's frame is rarely the art's size, and
// a nearest-neighbour resize steps every outline. Copies at the picture's own size stay exact.
void prepare(SDL_Texture* tex) {
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
}
} // namespace

Texture::~Texture() {
    liveTextures().erase(this);
    dropCopies();
    if (tex_) SDL_DestroyTexture(backend::sdl(tex_));
}

// Must run while the old renderer exists. Textures without a handle are passed over.
void Texture::invalidateAll() {
    // The upload under way goes first: its texture dies with the renderer too.
    TextureCache::getInstance().dropPreloads();
    for (Texture* t : liveTextures())
        if (t->tex_) t->dropCopies(), SDL_DestroyTexture(backend::sdl(t->tex_)), t->tex_ = nullptr;
}

size_t Texture::dropScaledCopies() {
    size_t bytes = 0;
    for (Texture* t : liveTextures()) bytes += t->dropScaled();
    return bytes;
}

Texture::Restored Texture::restoreAll() {
    Restored out;
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || !r->handle()) return out;
    // Sources make textures of their own as they go: only those alive now are restored.
    const std::vector<Texture*> live(liveTextures().begin(), liveTextures().end());
    for (Texture* t : live) {
        // Those that still have a handle count neither as made nor as lost.
        if (t->tex_) continue;
        Texture* fresh = t->source_ ? t->source_() : nullptr;
        // The size must match, since users may have laid out by the old one. A texture without a
        // source counts as lost.
        if (fresh && fresh->tex_ && fresh->w_ == t->w_ && fresh->h_ == t->h_) {
            t->takeHandle(*fresh);
            ++out.made;
        } else {
            ++out.lost;
        }
    }
    return out;
}

void Texture::takeHandle(Texture& fresh) {
    dropCopies();
    if (tex_) SDL_DestroyTexture(backend::sdl(tex_));
    // Leaves fresh without a handle, so its destructor does not destroy the texture just taken.
    tex_ = std::exchange(fresh.tex_, nullptr);
    opaque_ = fresh.opaque_;
}

// The source keeps a reference to the image, so its pixels stay in memory as long as the texture
// does.
Texture* Texture::createKeepingImage(Image* image) {
    Texture* t = createWithImage(image);
    if (t) t->source_ = [kept = RefPtr<Image>(image)] { return createWithImage(kept.get()); };
    return t;
}

Texture* Texture::createWithPixels(PixelsHandle* pixels) {
    return createWithPixels(pixels, backend::isOpaque(backend::sdl(pixels)));
}

Texture* Texture::createWithPixels(PixelsHandle* pixels, bool opaque) {
    SDL_Surface* surface = backend::sdl(pixels);
    if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
    auto* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    // Registered before the upload; on failure, delete takes it out again through the destructor.
    liveTextures().insert(t);
    t->w_ = surface->w;
    t->h_ = surface->h;
    t->opaque_ = opaque;
    Renderer* r = Director::getInstance()->getRenderer();
    if (r && r->handle()) {
        SDL_Texture* tex = SDL_CreateTextureFromSurface(backend::sdl(r->handle()), surface);
        if (!tex) {
            log("texture: %s", SDL_GetError());
            delete t;
            return nullptr;
        }
        prepare(tex);
        t->tex_ = backend::handle(tex);
    }
    // Without a renderer (no drawing at all) the texture still knows its size.
    t->autorelease();
    return t;
}

// Makes a texture with no pixels yet, in the surface's own format, so that uploadRows can copy
// rows unconverted. That is why locked, indexed and other than four-byte surfaces are refused.
Texture* Texture::createToFill(PixelsHandle* pixels, bool opaque) {
    SDL_Surface* surface = backend::sdl(pixels);
    if (!surface || surface->w <= 0 || surface->h <= 0 || SDL_MUSTLOCK(surface) ||
        surface->format->BytesPerPixel != 4 || SDL_ISPIXELFORMAT_INDEXED(surface->format->format))
        return nullptr;
    Renderer* r = Director::getInstance()->getRenderer();
    SDL_Texture* tex = nullptr;
    if (r && r->handle()) {
        tex = SDL_CreateTexture(backend::sdl(r->handle()), surface->format->format,
                                SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
        if (!tex) return nullptr;
        prepare(tex);
    }
    auto* t = new (std::nothrow) Texture();
    if (!t) {
        if (tex) SDL_DestroyTexture(tex);
        return nullptr;
    }
    liveTextures().insert(t);
    t->w_ = surface->w;
    t->h_ = surface->h;
    t->opaque_ = opaque;
    t->tex_ = tex ? backend::handle(tex) : nullptr;
    t->autorelease();
    return t;
}

// The band must lie within the surface, and the surface must match the texture's format. With y 64
// and a pitch of 400, reading starts 25600 bytes in. Scaled copies are dropped because they show
// the old pixels.
void Texture::uploadRows(PixelsHandle* pixels, int y, int rows) {
    SDL_Surface* surface = backend::sdl(pixels);
    if (!tex_ || !surface || rows <= 0) return;
    dropCopies();
    const SDL_Rect band{0, y, surface->w, rows};
    const auto* from =
        static_cast<const unsigned char*>(surface->pixels) + size_t(y) * surface->pitch;
    if (SDL_UpdateTexture(backend::sdl(tex_), &band, from, surface->pitch) != 0)
        log("texture: %s", SDL_GetError());
}

Texture* Texture::createWithImage(Image* image) {
    if (!image || !image->handle()) return nullptr;
    return createWithPixels(image->handle(), image->isOpaque());
}

// A texture's own scale wins when positive, otherwise the director's counts: 200 pixels at scale 2
// give a width of 100.
Size Texture::getContentSize() const {
    float f = pixelScale_ > 0 ? pixelScale_ : Director::getInstance()->getContentScaleFactor();
    return Size(w_ / f, h_ / f);
}

} // namespace eng
