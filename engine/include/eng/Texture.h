// Textures and the texture cache.
#pragma once
#include "eng/Handles.h"
#include "eng/Ref.h"
#include "eng/Types.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class BandedUpload;
class DecodingPool;
class Image;

class Texture : public Ref {
  public:
    /// Builds a texture from decoded pixels; null if the renderer cannot take it.
    static Texture* createWithImage(Image* image);
    /// Uploads a copy of the pixels (they stay the caller's).
    static Texture* createWithPixels(PixelsHandle* pixels);
    /// The same when the caller already knows whether every pixel is opaque.
    static Texture* createWithPixels(PixelsHandle* pixels, bool opaque);
    /// As createWithImage, and the texture holds on to the image: a picture from memory has no
    /// file to be made again from when the renderer loses its textures.
    static Texture* createKeepingImage(Image* image);
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    /// Size in design pixels: pixels over the texture's own pixel scale, or else over the
    /// content scale factor.
    Size getContentSize() const;
    /// Pixels per design pixel of this texture (text rendered at the frame's scale); 0 leaves
    /// it to the content scale factor.
    void setPixelScale(float scale) { pixelScale_ = scale; }
    /// True when every pixel is fully opaque: drawn as a plain copy, without blending.
    bool isOpaque() const { return opaque_; }
    TextureHandle* handle() const { return tex_; }
    /// A copy of the picture mirrored (flip: 1 across, 2 upside down, 3 both), made on first
    /// use and kept with the texture; null when the renderer cannot make one.
    TextureHandle* mirrored(int flip);
    /// The picture (mirrored as by mirrored(flip), or as it is for flip 0) scaled once to
    /// w x h pixels with the texture's filtering, for drawing at `scale`. Big ones are made in
    /// bands of rows, at most `budget` pixels a call (at least a row), small ones whole, taken
    /// off the budget; none while the budget is spent. Null until the copy is whole, or when
    /// the renderer cannot make one. Kept, a few sizes at a time, until the scale or the
    /// pixels change.
    TextureHandle* scaledCopy(int flip, float scale, int w, int h, long& budget);
    /// Copies up to this many pixels (1 MiB) are small: made whole, and one made for each size
    /// a picture is drawn at.
    static constexpr long kSmallCopyPixels = 512 * 512;
    /// Drops every texture's scaled copies (memory is short); drawing makes them again.
    /// Returns their bytes.
    static size_t dropScaledCopies();
    /// Bare file name it came from ("" when built from memory).
    const std::string& getFileName() const { return file_; }
    void setFileName(const std::string& f) { file_ = f; }
    /// Drops every texture's renderer object (before the renderer goes away).
    static void invalidateAll();
    /// Makes a fresh texture of the same picture (autoreleased; null when it cannot), for when
    /// the renderer's textures are lost. Files, labels and kept images have one.
    using Source = std::function<Texture*()>;
    void setSource(Source source) { source_ = std::move(source); }
    struct Restored {
        int made = 0; // made again in place: whoever holds them draws them as before
        int lost = 0; // no source, or it failed: they draw nothing
    };
    /// After invalidateAll and a new renderer: every texture is made again from its source.
    static Restored restoreAll();
    /// Bytes the renderer holds for it (4 a pixel).
    size_t byteSize() const { return size_t(w_) * size_t(h_) * 4; }

  private:
    friend class BandedUpload;
    Texture() = default;
    ~Texture() override;
    /// A texture of the pixels' size and format with nothing in it yet, for uploadRows; null
    /// if the renderer cannot take it.
    static Texture* createToFill(PixelsHandle* pixels, bool opaque);
    /// Copies rows [y, y + rows) of the pixels in.
    void uploadRows(PixelsHandle* pixels, int y, int rows);
    /// Takes over a fresh texture's renderer object (of the same picture).
    void takeHandle(Texture& fresh);
    /// Drops the mirrored and scaled copies (made from the pixels as they were).
    void dropCopies();
    size_t dropScaled();
    TextureHandle* tex_ = nullptr;
    TextureHandle* mirrors_[3] = {};
    struct Scaled {
        int flip, w, h;
        int rows; // made so far, from the top
        TextureHandle* copy;
    };
    std::vector<Scaled> scaled_; // all at scaledBy_
    float scaledBy_ = 0;
    Source source_;
    int w_ = 0, h_ = 0;
    float pixelScale_ = 0;
    bool opaque_ = false;
    std::string file_;
};

class TextureCache {
  public:
    /// Asked several times a frame: inline, so that asking costs the guard's check alone.
    static TextureCache& getInstance() {
        static TextureCache cache;
        return cache;
    }
    /// The cached texture of a file, loading it on first use; null (and a log line) if missing.
    /// The cache keeps one reference.
    Texture* addImage(const std::string& file);
    /// Starts decoding the files on a worker thread, for the screen that comes next; they
    /// become textures at finishPreloads (or at once when addImage asks for one still on its
    /// way). A preloaded texture outlives one removeUnused without being used.
    void preload(const std::vector<std::string>& files);
    /// False where nothing decodes off the frames (a page has no threads).
    static bool decodesAhead();
    /// Preloads are decoded by finishPreloads on the frames, one a call, instead of by
    /// workers: where there are no threads (a page), and in tests of that path.
    void setDecodeOnFrames(bool on) { decodeOnFrames_ = on; }
    /// Makes the decoding workers now (preload makes them otherwise); they wait idle for work.
    void startWorkers();
    /// Turns up to `most` decoded pictures into textures (once a frame, from the director); a
    /// big one takes a call for each band of about 1 MiB of its rows.
    void finishPreloads(int most = 1);
    /// While held, preloads neither decode nor become textures (unless a screen asks for one):
    /// a screen being left still holds its pictures, and the next screen's would pile on them.
    void holdPreloads(bool hold);
    /// Headless runs are repeatable: each frame then waits for the next preloaded picture
    /// instead of taking it only when the worker happens to be done.
    void setWaitForPreloads(bool wait) { waitForPreloads_ = wait; }
    /// Drops the textures only the cache still holds (when a screen has gone).
    void removeUnused();
    /// Drops one file's texture if only the cache holds it, decoded ahead or not, and hands
    /// its pages back: for a picture a screen lets go of while it goes on.
    void removeUnused(const std::string& file);
    void removeAll();
    /// Memory is short: drops everything that can be made again later, the textures only the
    /// cache holds (other screens', and preloaded ones) and the pictures decoded ahead.
    /// Returns how many textures went and their bytes.
    std::pair<size_t, size_t> dropRebuildable();
    size_t size() const { return cache_.size(); }
    /// True while the file's texture is held (in use or decoded ahead).
    bool contains(const std::string& file) const { return cache_.count(file) != 0; }
    /// Counts the textures that have joined the cache and the banded uploads begun. A file
    /// found gone when it stood at n is still gone while it stands at n: a caller asking every
    /// frame can skip the lookup.
    uint64_t arrivals() const { return arrivals_; }
    ~TextureCache();

  private:
    friend class Texture;
    TextureCache();
    Texture* insert(const std::string& file, Image* decoded, bool spared);
    /// Ends the decoding ahead and the upload under way: before the renderer goes.
    void dropPreloads();
    /// Starts the workers if none are there yet.
    DecodingPool& pool();
    void decodeOnFrames(int most);
    /// A picture decoded ahead, now the cache's to make a texture of.
    void handOver(const std::string& file, Image* decoded);
    Texture* continueUpload(bool all, bool spared);
    void dropUpload();
    Texture* keep(const std::string& file, Texture* t, bool spared);
    /// A new texture of the file, not cached: how a cached one is made again.
    static Texture* load(const std::string& file);
    struct Entry {
        Texture* texture;
        bool spared; // preloaded and not asked for yet
    };
    std::map<std::string, Entry> cache_;
    std::unique_ptr<DecodingPool> pool_;
    std::unique_ptr<BandedUpload> upload_; // a big preloaded picture going in a band a frame
    std::deque<std::string> onFrames_;     // without workers: preloads the frames decode, in order
    bool waitForPreloads_ = false;
    bool decodeOnFrames_; // the platform has no decoding threads, or a test asks
    bool preloadsHeld_ = false;
    uint64_t arrivals_ = 0;
};

} // namespace eng
