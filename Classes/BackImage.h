// The scenery behind the play field: two stacked pictures scrolled at 1/6.5 of the field. Each
// half is held only while the view is near it, so a stage that never climbs to the upper one
// never decodes it.
#pragma once
#include "eng/Engine.h"
#include <cstdint>
#include <limits>
#include <string>

class BackImage : public eng::Sprite {
  public:
    /// The field moves this many times as far as the scenery.
    static constexpr float kParallax = 6.5f;
    static constexpr int kHalves = 2; // 0 the lower (where a stage starts), 1 the upper

    /// Becomes the instance; holds the lower half at once. Null only when out of memory.
    static BackImage* create();
    /// The background made last, or null once it is gone.
    static BackImage* getInstance();
    ~BackImage() override;

    /// Moves the scenery; the halves are made, decoded ahead or let go for the new view.
    void setPosition(const eng::Vec2& p) override;
    using eng::Sprite::setPosition;
    /// The lowest y the scenery can scroll to on this stage (the camera at its highest): a
    /// half still out of view there is never made.
    void setLowestY(float y);
    /// Half i's sprite while it is held, else null.
    eng::Sprite* getHalf(int i) const { return halves_[i].sprite; }
    /// The picture file of half i.
    static const std::string& halfFile(int i);

  protected:
    BackImage() = default;

  private:
    struct Half {
        eng::Sprite* sprite = nullptr; // a child while held
        bool decodeAsked = false;
        // The cache's arrivals when the half was last let go with nothing of it left there.
        uint64_t goneAt = kNotGone;
    };
    static constexpr uint64_t kNotGone = std::numeric_limits<uint64_t>::max();
    void followView();
    void make(int i);
    void letGo(int i);

    // Where the last pass left the view, and until where it would decide the same again.
    struct Still {
        bool settled = false; // every half as its pass left it: a repeat would change nothing
        double low = 0, high = 0;
        float originY = 0, viewHeight = 0;
        uint64_t arrivals = 0;
    };

    Half halves_[kHalves];
    Still still_;
    float lowestY_ = -std::numeric_limits<float>::infinity();
};
