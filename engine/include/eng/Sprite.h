// A node that draws one texture (or nothing, as a plain container).
#pragma once
#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

class Sprite : public Node {
  public:
    /// From a picture file found through the search paths; null if it cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* tex);
    /// An empty sprite: no picture, zero size.
    static Sprite* create();

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithTexture(Texture* tex);

    /// Swaps the picture; the content size follows the texture.
    void setTexture(Texture* tex);
    Texture* getTexture() const { return texture_.get(); }
    /// Mirrors the picture only; children are not mirrored.
    void setFlippedX(bool f) { flippedX_ = f; }
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedY() const { return flippedY_; }
    /// Additive blending (particles, glows).
    void setAdditive(bool a) { additive_ = a; }

    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    std::string imageName() const override;

  protected:
    Sprite();
    ~Sprite() override;
    RefPtr<Texture> texture_;
    bool flippedX_ = false, flippedY_ = false;
    bool additive_ = false;
};

} // namespace eng
