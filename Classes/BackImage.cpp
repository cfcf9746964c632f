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
// Design pixels: a position this close to where a gap crosses a distance is always decided anew.
constexpr double kMargin = 0.01;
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

// Kept as strings: the upper name is too long to be made without an allocation.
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
    still_.settled = false;
    followView();
}

// Decided by the position alone (never by when a decode finishes), so runs repeat exactly.
void BackImage::followView() {
    eng::Director* director = eng::Director::getInstance();
    const float originY = director->getVisibleOrigin().y;
    const float viewHeight = director->getVisibleSize().height;
    const float y = getPositionY();
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    // Asked on every frame of a climb: while the view stays between the same distances from
    // the halves, each half is as the last pass left it and nothing has come into the cache,
    // a pass would change nothing.
    if (still_.settled && y > still_.low && y < still_.high && originY == still_.originY &&
        viewHeight == still_.viewHeight && cache.arrivals() == still_.arrivals)
        return;

    const float viewBottom = originY - y;
    const float viewTop = viewBottom + viewHeight;
    const float highestViewTop = originY + viewHeight - lowestY_;
    const float screen = viewHeight / kParallax;
    // Where nothing decodes ahead, a half made mid-climb would stall a frame: once the stage's
    // reach is known, a half it can reach is then made with the stage and kept.
    const bool ahead = eng::TextureCache::decodesAhead();
    const bool keepReachable = !ahead && lowestY_ > -std::numeric_limits<float>::infinity();
    bool settled = true, gone[kHalves] = {};
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kHalves; ++i) {
        const float bottom = i * kHalfHeight, top = bottom + kHalfHeight;
        const bool reachable = bottom < highestViewTop;
        const float gap = std::max({bottom - viewTop, viewBottom - top, 0.0f}) / screen;
        Half& h = halves_[i];
        if (!reachable || (ahead && gap > kLetGoBeyond)) {
            letGo(i);
            gone[i] = true;
        } else if (gap <= kShowWithin || keepReachable) {
            if (!h.sprite) make(i);
            settled = settled && h.sprite;
        } else if (ahead && gap <= kDecodeWithin && !h.sprite && !h.decodeAsked) {
            h.decodeAsked = true;
            cache.preload({halfFile(i)});
        }
        // The positions at which this half's gap crosses one of the distances, kept clear of
        // by a margin far above the rounding of the sums above.
        for (float within : {kShowWithin, kDecodeWithin, kLetGoBeyond}) {
            const double reach = double(within) * screen;
            for (double at : {originY + viewHeight - bottom + reach, originY - top - reach}) {
                if (at < y)
                    low = std::max(low, at + kMargin);
                else
                    high = std::min(high, at - kMargin);
            }
        }
    }
    // A half let go is settled once nothing of it is left in the cache, checked against the
    // arrivals as they stand at the end (the other half may have been made after it).
    for (int i = 0; i < kHalves; ++i)
        if (gone[i] && halves_[i].goneAt != cache.arrivals()) settled = false;
    still_ = {settled, low, high, originY, viewHeight, cache.arrivals()};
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
    // Also catches a decode ahead that finished after the half was let go. Asked every frame
    // while the view is away, so the lookup waits until something has come into the cache.
    eng::TextureCache& cache = eng::TextureCache::getInstance();
    if (h.goneAt == cache.arrivals()) return;
    cache.removeUnused(halfFile(i));
    h.goneAt = cache.contains(halfFile(i)) ? kNotGone : cache.arrivals();
}
