// Decoded pictures, from files or memory.
#pragma once
#include "eng/Ref.h"
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace eng {

class Image : public Ref {
  public:
    static Image* create() { return new Image(); }
    /// Decodes PNG or JPEG bytes, format recognised from the data. False when they are no picture,
    /// or declare a side over maxSide (a few KiB can declare gigabytes of pixels).
    bool initWithImageData(const unsigned char* data, size_t len, unsigned maxSide = kMaxSide);
    /// The width and height a PNG or JPEG header declares, without decoding. False for other bytes.
    static bool peekSize(const unsigned char* data, size_t len, unsigned& w, unsigned& h);
    static constexpr unsigned kMaxSide = 4096;
    bool initWithImageFile(const std::string& fullPath);
    int getWidth() const;
    int getHeight() const;
    SDL_Surface* surface() const { return surface_; }

  private:
    Image() = default;
    ~Image() override;
    SDL_Surface* surface_ = nullptr;
};

} // namespace eng
