/*
 * Keeps one texture per file name with a reference of its own on each, so a count of 1 is read as
 * nobody else using it. addImage makes a picture at once, taking over whatever a preload has
 * begun; preload queues files for the pool or for decoding on frames, and finishPreloads turns a
 * few of them into entries per call. An upload exists only while the pool does, so it must be
 * dropped first.
 */
#include "core/FreedPages.h"
#include "eng/FileUtils.h"
#include "eng/Image.h"
#include "eng/Log.h"
#include "eng/Texture.h"
#include "sdl/BandedUpload.h"
#include "sdl/DecodingPool.h"

#include <algorithm>

namespace eng {

TextureCache::TextureCache() : decodeOnFrames_(!platformDecodesAhead()) {}

TextureCache::~TextureCache() {
    upload_.reset();
    pool_.reset();
}

bool TextureCache::decodesAhead() {
    return platformDecodesAhead();
}

DecodingPool& TextureCache::pool() {
    if (!pool_) {
        pool_ = std::make_unique<DecodingPool>();
        // The pool is built on first need, so a hold set before that has to be passed on here.
        pool_->hold(preloadsHeld_);
    }
    return *pool_;
}

void TextureCache::startWorkers() {
    if (decodesAhead()) pool();
}

Texture* TextureCache::insert(const std::string& file, Image* decoded, bool spared) {
    if (!decoded) {
        log("texture: cannot decode %s", file.c_str());
        return nullptr;
    }
    Texture* t = Texture::createWithImage(decoded);
    return t ? keep(file, t, spared) : nullptr;
}

// Expects no entry for this file yet: overwriting one would lose the reference held on its
// texture. The key stays the full name, while the texture for "ui/a.png" is named "a.png".
Texture* TextureCache::keep(const std::string& file, Texture* t, bool spared) {
    auto slash = file.find_last_of('/');
    t->setFileName(slash == std::string::npos ? file : file.substr(slash + 1));
    // The source has its own copy of the name and reaches load without the cache object, so it
    // leaves the entries alone.
    t->setSource([file] { return load(file); });
    t->retain();
    cache_[file] = Entry{t, spared};
    ++arrivals_;
    return t;
}

Texture* TextureCache::load(const std::string& file) {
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
    return Texture::createWithImage(img.get());
}

Texture* TextureCache::addImage(const std::string& file) {
    auto it = cache_.find(file);
    if (it != cache_.end()) {
        it->second.spared = false;
        return it->second.texture;
    }
    // Sends all the remaining bands at once, as the caller needs the texture now.
    if (upload_ && upload_->file() == file) return continueUpload(true, false);
    std::erase(onFrames_, file); // wanted now: made below, not on a later frame
    if (pool_ && pool_->has(file)) {
        RefPtr<Image> decoded = pool_->take(file);
        Texture* t = insert(file, decoded.get(), false);
        // Called even when insert failed, or the budget would go on counting this picture.
        pool_->made();
        return t;
    }
    Texture* t = load(file);
    return t ? keep(file, t, false) : nullptr;
}

void TextureCache::preload(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        auto cached = cache_.find(file);
        if (cached != cache_.end()) {
            // Left over from a screen and wanted again: it must outlive that screen's purge.
            if (cached->second.texture->getReferenceCount() == 1) cached->second.spared = true;
            continue;
        }
        if (pool_ && pool_->has(file)) continue;
        if (upload_ && upload_->file() == file) continue;
        if (std::find(onFrames_.begin(), onFrames_.end(), file) != onFrames_.end()) continue;
        std::string path = FileUtils::getInstance().fullPathForFilename(file);
        if (path.empty()) {
            log("texture: %s not found", file.c_str());
            continue;
        }
        if (decodeOnFrames_)
            onFrames_.push_back(file);
        else
            pool().add(file, path);
    }
}

void TextureCache::holdPreloads(bool hold) {
    if (hold == preloadsHeld_) return; // asked every frame
    preloadsHeld_ = hold;
    if (pool_) pool_->hold(hold);
}

// Without workers each call decodes the next preloaded picture itself.
void TextureCache::decodeOnFrames(int most) {
    // A name already cached or a file that fails uses up a turn too: with most = 2 and a cached
    // name in front, at most one picture is decoded.
    for (int i = 0; i < most && !onFrames_.empty(); ++i) {
        const std::string file = onFrames_.front();
        onFrames_.pop_front();
        if (cache_.count(file)) continue;
        if (Texture* t = load(file)) keep(file, t, true);
    }
}

// A big one starts going in bands; the budget counts it until its last band is in.
void TextureCache::handOver(const std::string& file, Image* decoded) {
    upload_ = BandedUpload::start(file, decoded);
    if (upload_) {
        ++arrivals_;
        continueUpload(false, true);
        return;
    }
    insert(file, decoded, true);
    pool_->made();
}

void TextureCache::finishPreloads(int most) {
    if (preloadsHeld_) return;
    if (!onFrames_.empty()) decodeOnFrames(most);
    if (!pool_) return;
    // Bands and whole pictures share the count: with most = 3, a big picture taken on the first
    // pass sends a band on each pass, unless it ends sooner and the next picture gets the turn.
    for (int i = 0; i < most; ++i) {
        if (upload_) {
            continueUpload(false, true);
            continue;
        }
        if (pool_->empty()) return;
        auto [file, decoded] = pool_->takeOldest(waitForPreloads_);
        if (file.empty()) return;
        handOver(file, decoded.get());
    }
}

// The next band, or all that is left; once the last is in, the texture joins the cache.
Texture* TextureCache::continueUpload(bool all, bool spared) {
    if (!upload_->step(all)) return nullptr;
    Texture* t = keep(upload_->file(), upload_->texture(), spared);
    upload_.reset();
    pool_->made();
    return t;
}

void TextureCache::dropUpload() {
    if (!upload_) return;
    upload_.reset();
    if (pool_) pool_->made();
}

void TextureCache::dropPreloads() {
    onFrames_.clear();
    // Goes before the pool, which still has to be told that the upload is over.
    dropUpload();
    pool_.reset();
}

// A spared entry nobody else uses survives one purge and loses its mark, so the next purge frees
// it unless preload marks it again. An entry in use keeps its mark.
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
    if (upload_ && upload_->file() == file) dropUpload();
    auto it = cache_.find(file);
    if (it == cache_.end() || it->second.texture->getReferenceCount() > 1) return;
    it->second.texture->release();
    cache_.erase(it);
    giveBackFreedPages();
}

// Ignores the spared mark. The returned count and bytes cover cache entries alone, not the
// preloads dropped first.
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
    dropPreloads();
    // Gives up only the cache's own reference: a texture retained elsewhere lives on.
    for (auto& [k, e] : cache_) e.texture->release();
    cache_.clear();
}

} // namespace eng
