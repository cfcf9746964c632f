// Decoded pictures, from files or memory.
#pragma once
#include "eng/Handles.h"
#include "eng/PictureDecoder.h"
#include "eng/PixelMemory.h"
#include "eng/Ref.h"
#include "eng/Types.h"
#include <cstddef>
#include <string>

namespace eng {

class Image : public Ref {
  public:
    static Image* create() { return new Image(); }
    /// Takes pixels decoded elsewhere (a worker). False for empty pixels.
    bool initWithPixels(Pixels&& pixels);
    /// The width and height a PNG or JPEG header declares, without decoding. False for other bytes.
    static bool peekSize(const unsigned char* data, size_t len, unsigned& w, unsigned& h);
    static constexpr unsigned kMaxSide = 4096;
    /// The largest picture file read whole into memory.
    static constexpr size_t kMaxFileBytes = 64u << 20;
    bool initWithImageFile(const std::string& fullPath);
    int getWidth() const;
    int getHeight() const;
    /// The pixel at (x, y), top row 0; transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    PixelsHandle* handle() const { return pixels_; }
    /// True when every pixel is fully opaque (found while decoding).
    bool isOpaque() const { return opaque_; }

  private:
    Image() = default;
    ~Image() override;
    bool adopt(PixelsHandle* decoded);
    void drop();
    // pixels_ is a surface of SDL's own, or a view of buffer_ (which then outlives it).
    PixelBuffer buffer_;
    PixelsHandle* pixels_ = nullptr;
    bool opaque_ = false;
};

} // namespace eng
