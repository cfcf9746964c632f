/*
 * Shows a picture as one textured rectangle, or nothing while it has no texture. The create()
 * functions return autoreleased objects, and setTexture() ties the node's size to the picture,
 * which draw() then uses for the corners.
 */
#include "eng/Sprite.h"
#include "eng/Director.h"
#include "eng/Renderer.h"

namespace eng {

Sprite::Sprite() {
    anchor_ = {0.5f, 0.5f};
}
Sprite::~Sprite() = default;

Sprite* Sprite::create(const std::string& file) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithFile(file)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::createWithTexture(Texture* tex) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(tex)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite* Sprite::create() {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool Sprite::init() {
    texture_.reset();
    setContentSize(Size());
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture* t = TextureCache::getInstance().addImage(file);
    // A missing or broken picture (logged by the cache) leaves an empty sprite in its place, so
    // the screen and its game logic go on without it.
    return t ? initWithTexture(t) : init();
}

bool Sprite::initWithTexture(Texture* tex) {
    // Null is refused here, so createWithTexture(nullptr) returns null, whereas create() with an
    // unreadable file still gives an empty sprite.
    if (!tex) return false;
    setTexture(tex);
    return true;
}

// Replaces any content size set before; null drops the picture and makes the size zero.
void Sprite::setTexture(Texture* tex) {
    texture_.reset(tex);
    setContentSize(tex ? tex->getContentSize() : Size());
}

std::string Sprite::imageName() const {
    return texture_ ? texture_->getFileName() : "";
}

void Sprite::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    float w = contentSize_.width, h = contentSize_.height;
    // Corners go row by row, not around the outline: (0,0), (w,0), (0,h), (w,h).
    Vec2 q[4] = {toWorld.apply({0, 0}), toWorld.apply({w, 0}), toWorld.apply({0, h}),
                 toWorld.apply({w, h})};
    Rect uv(0, 0, 1, 1);
    // Flipping mirrors the picture and leaves the corners alone: starting at 1 with width -1, the
    // texture is read from 1 back to 0.
    if (flippedX_) uv.origin.x = 1, uv.size.width = -1;
    if (flippedY_) uv.origin.y = 1, uv.size.height = -1;
    r.drawQuad(texture_.get(), q, uv, Color4B{color_.r, color_.g, color_.b, opacity},
               additive_ ? Blend::Additive : Blend::Alpha);
}

} // namespace eng
