#include "eng/Texture.h"
#include "backend/SdlHandles.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

#include <set>

namespace eng {

namespace {
std::set<Texture*>& liveTextures() {
    static std::set<Texture*> s;
    return s;
}
} // namespace

Texture::~Texture() {
    liveTextures().erase(this);
    if (tex_) SDL_DestroyTexture(backend::sdl(tex_));
}

void Texture::invalidateAll() {
    for (Texture* t : liveTextures())
        if (t->tex_) SDL_DestroyTexture(backend::sdl(t->tex_)), t->tex_ = nullptr;
}

Texture* Texture::createWithPixels(PixelsHandle* pixels) {
    SDL_Surface* surface = backend::sdl(pixels);
    if (!surface || surface->w <= 0 || surface->h <= 0) return nullptr;
    auto* t = new (std::nothrow) Texture();
    if (!t) return nullptr;
    liveTextures().insert(t);
    t->w_ = surface->w;
    t->h_ = surface->h;
    t->opaque_ = backend::isOpaque(surface);
    Renderer* r = Director::getInstance()->getRenderer();
    if (r && r->handle()) {
        SDL_Texture* tex = SDL_CreateTextureFromSurface(backend::sdl(r->handle()), surface);
        if (!tex) {
            log("texture: %s", SDL_GetError());
            delete t;
            return nullptr;
        }
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        t->tex_ = backend::handle(tex);
    }
    // Without a renderer (no drawing at all) the texture still knows its size.
    t->autorelease();
    return t;
}

Texture* Texture::createWithImage(Image* image) {
    if (!image || !image->handle()) return nullptr;
    return createWithPixels(image->handle());
}

Size Texture::getContentSize() const {
    float f = Director::getInstance()->getContentScaleFactor();
    return Size(w_ / f, h_ / f);
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    auto it = cache_.find(file);
    if (it != cache_.end()) return it->second;
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        log("texture: %s not found", file.c_str());
        return nullptr;
    }
    RefPtr<Image> img(Image::create());
    img->release(); // RefPtr holds the only reference
    if (!img->initWithImageFile(path)) {
        log("texture: cannot decode %s", file.c_str());
        return nullptr;
    }
    Texture* t = Texture::createWithImage(img.get());
    if (!t) return nullptr;
    auto slash = file.find_last_of('/');
    t->setFileName(slash == std::string::npos ? file : file.substr(slash + 1));
    t->retain();
    cache_[file] = t;
    return t;
}

void TextureCache::removeAll() {
    for (auto& [k, t] : cache_) t->release();
    cache_.clear();
}

} // namespace eng
