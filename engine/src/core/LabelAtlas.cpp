/*
 * Draws a text as a row of equal cells cut from one picture, whose cells follow character codes
 * row by row from startChar_. setString only stores the text and sizes the node; draw works out
 * each cell again on every call.
 */
#include "eng/Label.h"
#include "eng/Renderer.h"
#include <algorithm>

namespace eng {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile,
                               float itemWidth, float itemHeight, int startChar) {
    Texture* t = TextureCache::getInstance().addImage(charMapFile);
    if (!t || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    auto* l = new (std::nothrow) LabelAtlas();
    if (!l) return nullptr;
    l->texture_.reset(t);
    l->itemW_ = itemWidth;
    l->itemH_ = itemHeight;
    l->startChar_ = startChar;
    l->anchor_ = {0, 0};
    // Must come after the item size is set, as the content size is computed from it.
    l->setString(text);
    l->autorelease();
    return l;
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(itemW_ * static_cast<float>(text.size()), itemH_));
}

std::string LabelAtlas::imageName() const {
    return texture_ ? texture_->getFileName() : "";
}

void LabelAtlas::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_ || opacity == 0) return;
    Size ts = texture_->getContentSize();
    // Only whole columns count; at least 1 keeps the division below valid.
    int cols = std::max(1, static_cast<int>(ts.width / itemW_));
    for (size_t i = 0; i < text_.size(); ++i) {
        int cell = static_cast<unsigned char>(text_[i]) - startChar_;
        // A code below startChar_ draws nothing but still takes up its place, since x0 follows i.
        if (cell < 0) continue;
        // With startChar_ 48 and 4 columns, '6' (code 54) is cell 6: column 2, row 1.
        int col = cell % cols, row = cell / cols;
        float x0 = itemW_ * static_cast<float>(i);
        Vec2 q[4] = {toWorld.apply({x0, 0}), toWorld.apply({x0 + itemW_, 0}),
                     toWorld.apply({x0, itemH_}), toWorld.apply({x0 + itemW_, itemH_})};
        Rect uv(col * itemW_ / ts.width, row * itemH_ / ts.height, itemW_ / ts.width,
                itemH_ / ts.height);
        r.drawQuad(texture_.get(), q, uv, Color4B{color_.r, color_.g, color_.b, opacity},
                   Blend::Alpha);
    }
}

} // namespace eng
