// Textures and the texture cache.
#pragma once
#include "eng/Ref.h"
#include "eng/Types.h"
#include <map>
#include <string>

struct SDL_Texture;
struct SDL_Surface;

namespace eng {

class Image;

class Texture : public Ref {
  public:
    /// Builds a texture from decoded pixels; null if the renderer cannot take it.
    static Texture* createWithImage(Image* image);
    /// Takes ownership of the surface's pixels (the surface itself stays the caller's).
    static Texture* createWithSurface(SDL_Surface* surface);
    int getPixelsWide() const { return w_; }
    int getPixelsHigh() const { return h_; }
    /// Size in design pixels (pixels over the content scale factor).
    Size getContentSize() const;
    SDL_Texture* sdlTexture() const { return tex_; }
    /// Bare file name it came from ("" when built from memory).
    const std::string& getFileName() const { return file_; }
    void setFileName(const std::string& f) { file_ = f; }
    /// Drops every texture's renderer object (before the renderer goes away).
    static void invalidateAll();

  private:
    Texture() = default;
    ~Texture() override;
    SDL_Texture* tex_ = nullptr;
    int w_ = 0, h_ = 0;
    std::string file_;
};

class TextureCache {
  public:
    static TextureCache& getInstance();
    /// The cached texture of a file, loading it on first use; null (and a log line) if missing.
    /// The cache keeps one reference.
    Texture* addImage(const std::string& file);
    void removeAll();
    size_t size() const { return cache_.size(); }

  private:
    std::map<std::string, Texture*> cache_;
};

} // namespace eng
