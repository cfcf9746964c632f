#include "eng/Texture.h"
#include "backend/SdlHandles.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

#include <condition_variable>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <deque>
#include <mutex>
#include <set>
#include <thread>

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

// Decodes files in turn on one worker thread; the main thread alone makes textures. At most one
// decoded picture waits to become a texture, so a batch never holds two copies of itself.
struct TextureCache::Preloader {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::string, std::string>> todo; // file, full path
    std::map<std::string, Image*> done;                   // null: could not decode
    std::set<std::string> asked;                          // main thread only
    bool stop = false;
    std::thread worker;

    Preloader() : worker([this] { run(); }) {}
    ~Preloader() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        changed.notify_all();
        worker.join();
        for (auto& [f, img] : done)
            if (img) img->release();
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stop || (!todo.empty() && done.empty()); });
            if (stop) {
                SDL_TLSCleanup(); // a decoding error left SDL's message in this thread's storage
                return;
            }
            auto [file, path] = todo.front();
            todo.pop_front();
            lock.unlock();
            Image* img = Image::create();
            if (!img->initWithImageFile(path)) img->release(), img = nullptr;
            lock.lock();
            done[file] = img;
            changed.notify_all();
        }
    }

    /// A decoded picture: `wanted` if it is ready, else any other; none when nothing is ready
    /// and `wait` is false. Waits otherwise (the worker is then busy with one of ours).
    std::pair<std::string, Image*> next(const std::string& wanted, bool wait) {
        std::unique_lock<std::mutex> lock(mutex);
        if (wait)
            changed.wait(lock, [&] { return !done.empty(); });
        else if (done.empty())
            return {};
        auto it = done.find(wanted);
        if (it == done.end()) it = done.begin();
        std::pair<std::string, Image*> got = *it;
        done.erase(it);
        lock.unlock();
        changed.notify_all(); // the worker may go on
        asked.erase(got.first);
        return got;
    }
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    preloader_.reset();
}

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

Texture* TextureCache::insert(const std::string& file, Image* decoded, bool spared) {
    if (!decoded) {
        log("texture: cannot decode %s", file.c_str());
        return nullptr;
    }
    Texture* t = Texture::createWithImage(decoded);
    if (!t) return nullptr;
    auto slash = file.find_last_of('/');
    t->setFileName(slash == std::string::npos ? file : file.substr(slash + 1));
    t->retain();
    cache_[file] = Entry{t, spared};
    return t;
}

Texture* TextureCache::addImage(const std::string& file) {
    auto it = cache_.find(file);
    if (it != cache_.end()) {
        it->second.spared = false;
        return it->second.texture;
    }
    while (preloader_ && preloader_->asked.count(file)) {
        auto [got, decoded] = preloader_->next(file, true);
        RefPtr<Image> img(decoded);
        if (img) img->release(); // RefPtr holds the only reference
        if (got == file) return insert(file, img.get(), false);
        insert(got, img.get(), true); // one queued before ours
    }
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        log("texture: %s not found", file.c_str());
        return nullptr;
    }
    RefPtr<Image> img(Image::create());
    img->release(); // RefPtr holds the only reference
    return insert(file, img->initWithImageFile(path) ? img.get() : nullptr, false);
}

void TextureCache::preload(const std::vector<std::string>& files) {
#ifdef __EMSCRIPTEN__
    // A page has no threads to decode on: each picture is decoded when it is first used.
    (void)files;
#else
    for (const std::string& file : files) {
        if (cache_.count(file) || (preloader_ && preloader_->asked.count(file))) continue;
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty()) {
            log("texture: %s not found", file.c_str());
            continue;
        }
        if (!preloader_) preloader_ = std::make_unique<Preloader>();
        preloader_->asked.insert(file);
        {
            std::lock_guard<std::mutex> lock(preloader_->mutex);
            preloader_->todo.emplace_back(file, path);
        }
        preloader_->changed.notify_all();
    }
#endif
}

void TextureCache::finishPreloads(int most) {
    if (!preloader_ || preloader_->asked.empty()) return;
    for (int i = 0; i < most; ++i) {
        if (preloader_->asked.empty()) return;
        auto [got, decoded] = preloader_->next("", waitForPreloads_);
        if (got.empty()) return;
        RefPtr<Image> img(decoded);
        if (img) img->release();
        insert(got, img.get(), true);
    }
}

void TextureCache::removeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        Entry& e = it->second;
        if (e.texture->getReferenceCount() > 1) {
            ++it;
        } else if (e.spared) {
            e.spared = false;
            ++it;
        } else {
            e.texture->release();
            it = cache_.erase(it);
        }
    }
#ifdef __GLIBC__
    // Hand the freed pages back now: the screen that comes next reuses little of them.
    malloc_trim(0);
#endif
}

void TextureCache::removeAll() {
    preloader_.reset();
    for (auto& [k, e] : cache_) e.texture->release();
    cache_.clear();
}

} // namespace eng
