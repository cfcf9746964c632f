#include "BackImage.h"
#include <algorithm>

namespace {
BackImage* g_instance = nullptr;

constexpr float kHalfHeight = 999; // design pixels; the upper half sits on the lower
// Distances from the view in screens of the field's climb (one screen is 1/6.5 of a screen
// here). Letting go lies further out than decoding ahead, so that the camera's dip below the
// peak (220 of the field's pixels, under half a screen) never decodes a half it then drops.
constexpr float kShowWithin = 1.0f;
constexpr float kDecodeWithin = 1.5f;
constexpr float kLetGoBeyond = 2.0f;
} // namespace

BackImage* BackImage::create() {
    auto* b = new (std::nothrow) BackImage();
    if (b && b->init()) {
        b->autorelease();
        g_instance = b;
        b->followView();
        return b;
    }
    delete b;
    return nullptr;
}

BackImage* BackImage::getInstance() {
    return g_instance;
}

BackImage::~BackImage() {
    if (g_instance == this) g_instance = nullptr;
}

// Kept as strings: the far half is looked up in the cache every frame, and the upper name is
// too long to be made without an allocation.
const std::string& BackImage::halfFile(int i) {
    static const std::string files[kHalves] = {"game_back_all.png", "game_back_all_2.png"};
    return files[i];
}

void BackImage::setPosition(const eng::Vec2& p) {
    eng::Sprite::setPosition(p);
    followView();
}

void BackImage::setLowestY(float y) {
    lowestY_ = y;
    followView();
}

// Decided by the position alone (never by when a decode finishes), so runs repeat exactly.
void BackImage::followView() {
    eng::Director* director = eng::Director::getInstance();
    const float viewBottom = director->getVisibleOrigin().y - getPositionY();
    const float viewHeight = director->getVisibleSize().height;
    const float viewTop = viewBottom + viewHeight;
    const float highestViewTop = director->getVisibleOrigin().y + viewHeight - lowestY_;
    const float screen = viewHeight / kParallax;
    // Where nothing decodes ahead, a half made mid-climb would stall a frame: once the stage's
    // reach is known, a half it can reach is then made with the stage and kept.
    const bool ahead = eng::TextureCache::decodesAhead();
    const bool keepReachable = !ahead && lowestY_ > -std::numeric_limits<float>::infinity();
    for (int i = 0; i < kHalves; ++i) {
        const float bottom = i * kHalfHeight, top = bottom + kHalfHeight;
        const bool reachable = bottom < highestViewTop;
        const float gap = std::max({bottom - viewTop, viewBottom - top, 0.0f}) / screen;
        Half& h = halves_[i];
        if (!reachable || (ahead && gap > kLetGoBeyond)) {
            letGo(i);
        } else if (gap <= kShowWithin || keepReachable) {
            if (!h.sprite) make(i);
        } else if (ahead && gap <= kDecodeWithin && !h.sprite && !h.decodeAsked) {
            h.decodeAsked = true;
            eng::TextureCache::getInstance().preload({halfFile(i)});
        }
    }
}

// Decoded ahead as a rule; a half asked for before its decode is done waits for it, and one
// never asked for is decoded here.
void BackImage::make(int i) {
    eng::Sprite* s = eng::Sprite::create(halfFile(i));
    if (!s) return;
    s->setAnchorPoint({0, 0});
    s->setPosition(0, i * kHalfHeight);
    addChild(s);
    halves_[i].sprite = s;
}

void BackImage::letGo(int i) {
    Half& h = halves_[i];
    h.decodeAsked = false;
    if (h.sprite) {
        // The node itself goes at the frame's end; its pixels go now.
        h.sprite->setTexture(nullptr);
        removeChild(h.sprite);
        h.sprite = nullptr;
    }
    // Also catches a decode ahead that finished after the half was let go.
    eng::TextureCache::getInstance().removeUnused(halfFile(i));
}
