/*
 * Fits the design area into the frame at one scale, centred, and maps frame pixels back to design
 * coordinates. A change of either size recomputes scale and offset.
 */
#include "eng/View.h"
#include <algorithm>

#include <memory>

namespace eng {

namespace {
Size g_defaultFrame(640, 1136);
std::unique_ptr<View> g_view;
} // namespace

View* View::create(const std::string& name) {
    // Destroys the view made before, so pointers to it end here.
    g_view = std::make_unique<View>(name, g_defaultFrame);
    return g_view.get();
}

void View::setDefaultFrameSize(Size s) {
    g_defaultFrame = s;
}

void View::setFrameSize(Size s) {
    frame_ = s;
    update();
}

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    design_ = Size(w, h);
    update();
}

void View::update() {
    if (design_.width <= 0 || design_.height <= 0) return;
    // The smaller ratio keeps the whole design visible: 320x480 in 640x1136 gives scale 2 and 88
    // pixels above and below.
    scale_ = std::min(frame_.width / design_.width, frame_.height / design_.height);
    offset_ = Vec2((frame_.width - design_.width * scale_) / 2,
                   (frame_.height - design_.height * scale_) / 2);
}

Rect View::getViewportRect() const {
    return Rect(offset_.x, offset_.y, design_.width * scale_, design_.height * scale_);
}

Vec2 View::frameToDesign(Vec2 px) const {
    if (scale_ <= 0) return {};
    float x = (px.x - offset_.x) / scale_;
    float yTop = (px.y - offset_.y) / scale_;
    // Frame y grows downwards, design y upwards.
    return {x, design_.height - yTop};
}

} // namespace eng
