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
    /// Decodes PNG or JPEG bytes, format recognised from the data. False when they are no picture.
    bool initWithImageData(const unsigned char* data, size_t len);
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
