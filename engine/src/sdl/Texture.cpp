#include "eng/Texture.h"
#include "sdl/AssetFiles.h"
#include "core/FreedPages.h"
#include "sdl/SdlHandles.h"
#include "sdl/TextureUpload.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Renderer.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace eng {

namespace {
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
    dropMirrors();
    if (tex_) SDL_DestroyTexture(backend::sdl(tex_));
}

void Texture::dropMirrors() {
    for (TextureHandle*& m : mirrors_)
        if (m) SDL_DestroyTexture(backend::sdl(m)), m = nullptr;
}

TextureHandle* Texture::mirrored(int flip) {
    if (!tex_ || flip < 1 || flip > 3) return nullptr;
    TextureHandle*& kept = mirrors_[flip - 1];
    if (kept) return kept;
    Renderer* renderer = Director::getInstance()->getRenderer();
    SDL_Renderer* r = renderer ? backend::sdl(renderer->handle()) : nullptr;
    if (!r) return nullptr;
    SDL_Texture* twin =
        SDL_CreateTexture(r, backend::kPictureFormat, SDL_TEXTUREACCESS_TARGET, w_, h_);
    if (!twin) return nullptr;
    SDL_Texture* from = backend::sdl(tex_);
    SDL_Texture* was = SDL_GetRenderTarget(r);
    SDL_ScaleMode scale = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(from, &scale);
    bool made = SDL_SetRenderTarget(r, twin) == 0;
    if (made) {
        // Every pixel as it is, alpha included; the spare rows below the picture stay out.
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(from, 255, 255, 255);
        SDL_SetTextureAlphaMod(from, 255);
        SDL_SetTextureScaleMode(from, SDL_ScaleModeNearest); // pixel for pixel, never smoothed
        const SDL_Rect picture{0, 0, w_, h_};
        made = SDL_RenderCopyEx(r, from, &picture, nullptr, 0, nullptr,
                                static_cast<SDL_RendererFlip>(flip)) == 0;
        SDL_SetTextureScaleMode(from, scale);
        SDL_SetRenderTarget(r, was);
    }
    if (!made) {
        log("texture: no mirrored copy: %s", SDL_GetError());
        SDL_DestroyTexture(twin);
        return nullptr;
    }
    SDL_SetTextureScaleMode(twin, scale);
    kept = backend::handle(twin);
    return kept;
}

void Texture::invalidateAll() {
    // Pictures still being decoded into textures go first: those die with the renderer too.
    TextureCache::getInstance().dropPreloads();
    for (Texture* t : liveTextures())
        if (t->tex_) t->dropMirrors(), SDL_DestroyTexture(backend::sdl(t->tex_)), t->tex_ = nullptr;
}

Texture::Restored Texture::restoreAll() {
    Restored out;
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || !r->handle()) return out;
    // Sources make textures of their own as they go: only those alive now are restored.
    const std::vector<Texture*> live(liveTextures().begin(), liveTextures().end());
    for (Texture* t : live) {
        if (t->tex_) continue;
        Texture* fresh = t->source_ ? t->source_() : nullptr;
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
    dropMirrors();
    if (tex_) SDL_DestroyTexture(backend::sdl(tex_));
    tex_ = std::exchange(fresh.tex_, nullptr);
    rows_ = fresh.rows_;
    opaque_ = fresh.opaque_;
}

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
    liveTextures().insert(t);
    t->w_ = surface->w;
    t->h_ = t->rows_ = surface->h;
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

Texture* Texture::createDecodedInPlace(const std::string& fullPath) {
    Renderer* r = Director::getInstance()->getRenderer();
    if (!r || !r->handle()) return nullptr;
    bool opaque = false;
    SDL_Texture* tex = backend::decodePngIntoTexture(backend::sdl(r->handle()), fullPath, opaque);
    if (!tex) return nullptr;
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    return wrap(backend::handle(tex), w, h, opaque);
}

Texture* Texture::wrap(TextureHandle* handle, int w, int h, bool opaque) {
    SDL_Texture* tex = backend::sdl(handle);
    if (!tex) return nullptr;
    auto* t = new (std::nothrow) Texture();
    if (!t) {
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    liveTextures().insert(t);
    t->w_ = w, t->h_ = h;
    SDL_QueryTexture(tex, nullptr, nullptr, nullptr, &t->rows_);
    t->opaque_ = opaque;
    prepare(tex);
    t->tex_ = handle;
    t->autorelease();
    return t;
}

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
    t->h_ = t->rows_ = surface->h;
    t->opaque_ = opaque;
    t->tex_ = tex ? backend::handle(tex) : nullptr;
    t->autorelease();
    return t;
}

void Texture::uploadRows(PixelsHandle* pixels, int y, int rows) {
    SDL_Surface* surface = backend::sdl(pixels);
    if (!tex_ || !surface || rows <= 0) return;
    dropMirrors();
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

Size Texture::getContentSize() const {
    float f = pixelScale_ > 0 ? pixelScale_ : Director::getInstance()->getContentScaleFactor();
    return Size(w_ / f, h_ / f);
}

// What a worker made of a picture: the texture it was decoded into, or a decoded copy.
struct TextureCache::Decoded {
    backend::TextureToFill target; // made for it, if any; to be dropped unless filled
    bool filled = false;
    bool opaque = false;
    Image* image = nullptr; // when not filled; null when it could not decode at all

    /// The decoded copy, now the caller's; the texture made for the picture goes.
    RefPtr<Image> takeCopy() {
        backend::dropTexture(target);
        RefPtr<Image> img(image);
        if (img) img->release(); // RefPtr holds the only reference
        image = nullptr;
        return img;
    }
};

// Decodes files on a few worker threads; the main thread alone makes textures. Decoded pictures
// that wait to become textures, and those being decoded, are bounded by a byte budget (a single
// picture larger than the budget still goes, alone), so a batch never holds much more than its
// largest picture twice over. Pictures are handed over in the order they were asked for, so a
// run that waits for each one sees the same textures on the same frames. A picture counts against
// the budget until its texture exists, so a picture, its texture and the next big picture are
// not all held at once; and nothing starts while held (a screen fading out still has its own).
//
// On a software renderer the game's own PNGs are decoded by the worker straight into their
// texture, made and locked beforehand by the main thread when the picture's turn in the budget
// comes (its pages are resident from then on), so no decoded copy exists and the handover copies
// nothing. A worker alone writes into such a texture until it says the job is finished; only the
// main thread destroys textures, and only jobs no worker holds.
struct TextureCache::Preloader {
    static constexpr size_t kBudgetBytes = 6u << 20;

    struct Job {
        std::string file, path;
        size_t bytes = 0;         // decoded size from the file's header; 0 if unknown
        int fillW = 0, fillH = 0; // its size, when it can be decoded into its texture
        bool reserved = false;    // counted in the budget (its texture made, where it has one)
        bool ready = false;       // a worker may start it
        bool started = false, finished = false;
        Decoded out;
    };

    std::mutex mutex;
    std::condition_variable changed; // a picture is decoded
    std::condition_variable work;    // a job is ready, or quitting
    // In the order asked; finished ones until taken. Only the main thread adds or removes jobs,
    // so its own pointers into it stay valid while it alone runs.
    std::deque<Job> jobs;
    size_t heldBytes = 0;        // reserved and not yet a texture
    size_t handedBytes = 0;      // the one taken, until it is a texture
    bool held = false;           // nothing starts but an urgent one
    std::string urgent;          // the main thread waits for this one: it goes first, over budget
    std::set<std::string> asked; // main thread only
    bool stop = false;
    // Made once, up front, and idle until work comes: a thread made while another thread loads
    // a library waits for the whole load, and the launch loads several.
    std::vector<std::thread> workers;

    Preloader() {
        for (int i = workerCount(); i > 0; --i) workers.emplace_back([this] { run(); });
    }
    ~Preloader() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        // Quitting waits only for the pictures being decoded now, not for the queue; once the
        // workers are gone nothing writes into the textures made for the jobs.
        work.notify_all();
        for (std::thread& t : workers) t.join();
        for (Job& j : jobs) {
            if (j.out.image) j.out.image->release();
            backend::dropTexture(j.out.target);
        }
    }

    static int workerCount() {
        unsigned cores = std::thread::hardware_concurrency();
        return static_cast<int>(std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 3u));
    }

    // The next job to give a place in the budget: the urgent one first, else the oldest, if it
    // fits.
    Job* nextToReserve() {
        Job* first = nullptr;
        for (Job& j : jobs) {
            if (j.reserved) continue;
            if (j.file == urgent) return &j;
            if (!first) first = &j;
        }
        if (held) return nullptr;
        if (first && (heldBytes == 0 || heldBytes + first->bytes <= kBudgetBytes)) return first;
        return nullptr;
    }

    // Main thread, whenever the budget, the hold or the urgent one changes: reserves what fits
    // now and makes the textures to decode into.
    void feed() {
        Renderer* r = Director::getInstance()->getRenderer();
        SDL_Renderer* renderer = r && r->handle() ? backend::sdl(r->handle()) : nullptr;
        for (;;) {
            Job* job = nullptr;
            {
                std::lock_guard<std::mutex> lock(mutex);
                job = nextToReserve();
                if (!job) return;
                job->reserved = true;
                heldBytes += job->bytes;
            }
            backend::TextureToFill target;
            if (job->fillW > 0)
                backend::makeTextureToFill(renderer, job->fillW, job->fillH, target);
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->out.target = target;
                job->ready = true;
            }
            work.notify_all();
        }
    }

    // The next job for a worker: the urgent one first, else the oldest ready one unless held.
    Job* pick() {
        Job* first = nullptr;
        for (Job& j : jobs) {
            if (!j.ready || j.started) continue;
            if (j.file == urgent) return &j;
            if (!first) first = &j;
        }
        return held ? nullptr : first;
    }

    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            Job* job = nullptr;
            work.wait(lock, [&] { return stop || (job = pick()) != nullptr; });
            if (stop) break;
            job->started = true;
            std::string file = job->file, path = job->path;
            backend::TextureToFill target = job->out.target;
            lock.unlock();
            bool opaque = false;
            bool filled = backend::fillTexture(path, target, opaque);
            Image* img = nullptr;
            if (!filled) {
                img = Image::create();
                if (!img->initWithImageFile(path)) img->release(), img = nullptr;
            }
            lock.lock();
            // Started jobs are removed only once finished, or after the workers are gone.
            auto it = std::find_if(jobs.begin(), jobs.end(),
                                   [&](const Job& j) { return j.file == file && j.started; });
            it->out.filled = filled;
            it->out.opaque = opaque;
            it->out.image = img;
            it->finished = true;
            changed.notify_all();
        }
        lock.unlock();
        SDL_TLSCleanup(); // a decoding error left SDL's message in this thread's storage
    }

    void add(const std::string& file, const std::string& path) {
        Job j;
        j.file = file, j.path = path;
        readHeader(j);
        asked.insert(file);
        {
            std::lock_guard<std::mutex> lock(mutex);
            jobs.push_back(std::move(j));
        }
        feed();
    }

    /// Takes `file` once decoded, waiting for it (it then goes first).
    Decoded take(const std::string& file) {
        auto find = [&] {
            return std::find_if(jobs.begin(), jobs.end(),
                                [&](const Job& j) { return j.file == file; });
        };
        {
            std::lock_guard<std::mutex> lock(mutex);
            urgent = file;
        }
        feed(); // it may not have had its place in the budget yet
        std::unique_lock<std::mutex> lock(mutex);
        work.notify_all(); // an idle worker held back may take it now
        changed.wait(lock, [&] { return find()->finished; });
        return pop(lock, find());
    }

    /// The oldest asked picture: waited for when `wait`, else only if it is already decoded.
    std::pair<std::string, Decoded> takeOldest(bool wait) {
        std::unique_lock<std::mutex> lock(mutex);
        if (jobs.empty() || (!wait && !jobs.front().finished)) return {};
        std::string file = jobs.front().file;
        lock.unlock();
        return {file, take(file)};
    }

    Decoded pop(std::unique_lock<std::mutex>& lock, std::deque<Job>::iterator it) {
        Decoded out = it->out;
        handedBytes = it->bytes;
        asked.erase(it->file);
        if (urgent == it->file) urgent.clear();
        jobs.erase(it);
        lock.unlock();
        return out;
    }

    /// The picture last taken is a texture now (or never will be): its bytes leave the budget.
    void made() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            heldBytes -= handedBytes;
            handedBytes = 0;
        }
        feed(); // the budget has room again
    }

    void hold(bool on) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = on;
        }
        if (!on) feed();
        work.notify_all();
    }

    // The size from the file's header, so the budget counts a picture before decoding it, and
    // whether a worker can decode it straight into its texture.
    static void readHeader(Job& j) {
        unsigned char head[std::max<size_t>(24, backend::kFillableHeadBytes)];
        const size_t n = assets::readHead(j.path, head, sizeof head);
        unsigned w = 0, h = 0;
        if (!Image::peekSize(head, n, w, h)) return;
        j.bytes = size_t(w) * size_t(h) * 4;
        if (!backend::fillableSize(head, n, j.fillW, j.fillH)) j.fillW = j.fillH = 0;
    }
};

// Copying a big picture into its texture takes longer than a frame has to spare on a slow
// renderer, so a preloaded one goes in bands of about this size, one band a frame.
struct TextureCache::Upload {
    static constexpr size_t kBandBytes = 1u << 20;
    std::string file;
    RefPtr<Image> image;
    RefPtr<Texture> texture;
    int rows = 0, bandRows = 0; // done, and a band's
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    upload_.reset();
    preloader_.reset();
}

bool TextureCache::startUpload(const std::string& file, Image* decoded) {
    SDL_Surface* surface = decoded ? backend::sdl(decoded->handle()) : nullptr;
    if (!surface || size_t(surface->pitch) * surface->h <= 2 * Upload::kBandBytes) return false;
    RefPtr<Texture> t(Texture::createToFill(decoded->handle(), decoded->isOpaque()));
    if (!t) return false;
    upload_ = std::make_unique<Upload>();
    upload_->file = file;
    upload_->image.reset(decoded);
    upload_->texture = t;
    upload_->bandRows = static_cast<int>(std::max<size_t>(1, Upload::kBandBytes / surface->pitch));
    return true;
}

// The next band, or all that is left; once the last is in, the texture joins the cache.
Texture* TextureCache::continueUpload(bool all, bool spared) {
    Upload& u = *upload_;
    const int h = u.texture->getPixelsHigh();
    const int rows = all ? h - u.rows : std::min(u.bandRows, h - u.rows);
    u.texture->uploadRows(u.image->handle(), u.rows, rows);
    u.rows += rows;
    if (u.rows < h) return nullptr;
    Texture* t = keep(u.file, u.texture.get(), spared);
    upload_.reset();
    preloader_->made();
    return t;
}

void TextureCache::dropUpload() {
    if (!upload_) return;
    upload_.reset();
    if (preloader_) preloader_->made();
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
    return t ? keep(file, t, spared) : nullptr;
}

Texture* TextureCache::handOver(const std::string& file, Decoded& decoded, bool spared) {
    if (decoded.filled) {
        const int w = decoded.target.w, h = decoded.target.h;
        SDL_Texture* tex = backend::finishTexture(decoded.target);
        Texture* t = Texture::wrap(backend::handle(tex), w, h, decoded.opaque);
        return t ? keep(file, t, spared) : nullptr;
    }
    RefPtr<Image> img = decoded.takeCopy();
    return insert(file, img.get(), spared);
}

void TextureCache::dropPreloads() {
    onFrames_.clear();
    dropUpload();
    preloader_.reset();
}

Texture* TextureCache::keep(const std::string& file, Texture* t, bool spared) {
    auto slash = file.find_last_of('/');
    t->setFileName(slash == std::string::npos ? file : file.substr(slash + 1));
    t->setSource([file] { return load(file); });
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
    if (upload_ && upload_->file == file) return continueUpload(true, false);
    std::erase(onFrames_, file); // wanted now: made below, not on a later frame
    if (preloader_ && preloader_->asked.count(file)) {
        Decoded decoded = preloader_->take(file);
        Texture* t = handOver(file, decoded, false);
        preloader_->made();
        return t;
    }
    Texture* t = load(file);
    return t ? keep(file, t, false) : nullptr;
}

Texture* TextureCache::load(const std::string& file) {
    std::string path = FileUtils::getInstance().fullPathForFilename(file);
    if (path.empty()) {
        log("texture: %s not found", file.c_str());
        return nullptr;
    }
    if (Texture* t = Texture::createDecodedInPlace(path)) return t;
    RefPtr<Image> img(Image::create());
    img->release(); // RefPtr holds the only reference
    if (!img->initWithImageFile(path)) {
        log("texture: cannot decode %s", file.c_str());
        return nullptr;
    }
    return Texture::createWithImage(img.get());
}

void TextureCache::preload(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        auto cached = cache_.find(file);
        if (cached != cache_.end()) {
            // Left over from a screen and wanted again: it must outlive that screen's purge.
            if (cached->second.texture->getReferenceCount() == 1) cached->second.spared = true;
            continue;
        }
        if (preloader_ && preloader_->asked.count(file)) continue;
        if (upload_ && upload_->file == file) continue;
        if (std::find(onFrames_.begin(), onFrames_.end(), file) != onFrames_.end()) continue;
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty()) {
            log("texture: %s not found", file.c_str());
            continue;
        }
        if (decodeOnFrames_) {
            onFrames_.push_back(file);
            continue;
        }
        if (!preloader_) {
            preloader_ = std::make_unique<Preloader>();
            preloader_->hold(preloadsHeld_);
        }
        preloader_->add(file, path);
    }
}

bool TextureCache::decodesAhead() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return true;
#endif
}

void TextureCache::holdPreloads(bool hold) {
    if (hold == preloadsHeld_) return; // asked every frame
    preloadsHeld_ = hold;
    if (preloader_) preloader_->hold(hold);
}

void TextureCache::startWorkers() {
#ifndef __EMSCRIPTEN__
    if (!preloader_) {
        preloader_ = std::make_unique<Preloader>();
        preloader_->hold(preloadsHeld_);
    }
#endif
}

void TextureCache::finishPreloads(int most) {
    if (preloadsHeld_) return;
    for (int i = 0; i < most && !onFrames_.empty(); ++i) {
        const std::string file = onFrames_.front();
        onFrames_.pop_front();
        if (cache_.count(file)) continue;
        if (Texture* t = load(file)) keep(file, t, true);
    }
    if (!preloader_) return;
    for (int i = 0; i < most; ++i) {
        if (upload_) {
            continueUpload(false, true);
            continue;
        }
        if (preloader_->asked.empty()) return;
        auto [got, decoded] = preloader_->takeOldest(waitForPreloads_);
        if (got.empty()) return;
        if (decoded.filled) {
            handOver(got, decoded, true);
        } else {
            RefPtr<Image> img = decoded.takeCopy();
            if (startUpload(got, img.get())) {
                continueUpload(false, true);
                continue;
            }
            insert(got, img.get(), true);
        }
        preloader_->made();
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
    // Hand the freed pages back now: the screen that comes next reuses little of them.
    giveBackFreedPages();
}

void TextureCache::removeUnused(const std::string& file) {
    if (upload_ && upload_->file == file) dropUpload();
    auto it = cache_.find(file);
    if (it == cache_.end() || it->second.texture->getReferenceCount() > 1) return;
    it->second.texture->release();
    cache_.erase(it);
    giveBackFreedPages();
}

std::pair<size_t, size_t> TextureCache::dropRebuildable() {
    dropPreloads();
    size_t count = 0, bytes = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second.texture->getReferenceCount() > 1) {
            ++it;
            continue;
        }
        ++count;
        bytes += it->second.texture->byteSize();
        it->second.texture->release();
        it = cache_.erase(it);
    }
    giveBackFreedPages();
    return {count, bytes};
}

void TextureCache::removeAll() {
    onFrames_.clear();
    dropUpload();
    preloader_.reset();
    for (auto& [k, e] : cache_) e.texture->release();
    cache_.clear();
}

} // namespace eng
