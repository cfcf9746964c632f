// Particle systems with the explosion and fireworks presets.
#pragma once
#include "eng/Sprite.h"
#include <cstdint>
#include <vector>

namespace eng {

/// A point emitter of textured particles in gravity mode, alpha-blended so that a picture with
/// a dark rim can show against a light background (adding light never can).
class ParticleSystem : public Node {
  public:
    static ParticleSystem* createWithTotalParticles(int n);
    /// One-shot radial burst (emits all its particles at once, then ends).
    static ParticleSystem* createExplosion();
    /// A fountain thrown upward and pulled down by gravity.
    static ParticleSystem* createFireworks();

    bool initWithTotalParticles(int n);
    void update(float dt) override;
    void draw(Renderer& r, const Affine& toWorld, uint8_t opacity) override;
    std::string imageName() const override;

    void setTexture(Texture* t) { texture_ = t; }
    Texture* getTexture() const { return texture_.get(); }
    /// Seconds of emission; -1 emits forever.
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setAutoRemoveOnFinish(bool b) { autoRemove_ = b; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    void setRadialAccel(float v) { radialAccel_ = v; }
    void setRadialAccelVar(float v) { radialAccelVar_ = v; }
    void setTangentialAccel(float v) { tangentialAccel_ = v; }
    void setTangentialAccelVar(float v) { tangentialAccelVar_ = v; }
    void setAngle(float v) { angle_ = v; }
    void setAngleVar(float v) { angleVar_ = v; }
    void setLife(float v) { life_ = v; }
    void setLifeVar(float v) { lifeVar_ = v; }
    void setSpeed(float v) { speed_ = v; }
    void setSpeedVar(float v) { speedVar_ = v; }
    void setStartSize(float v) { startSize_ = v; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    void setEndSize(float v) { endSize_ = v; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    void setTotalParticles(int n) { total_ = n; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    float getLife() const { return life_; }
    float getSpeed() const { return speed_; }
    float getStartSize() const { return startSize_; }
    float getEndSize() const { return endSize_; }
    const Vec2& getGravity() const { return gravity_; }
    const Color4F& getStartColor() const { return startColor_; }
    const Color4F& getEndColor() const { return endColor_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    bool isActive() const { return active_; }

    /// Sentinel for an end size equal to the start size.
    static constexpr float kStartSizeEqualToEnd = -1;

  protected:
    ParticleSystem() = default;
    struct Particle {
        Vec2 pos, dir;
        float radialAccel, tangentialAccel;
        float size, deltaSize;
        Color4F color, deltaColor;
        float timeToLive;
    };
    void emit();
    float rnd(); // -1..1, from the system's own generator so runs repeat
    std::vector<Particle> particles_;
    RefPtr<Texture> texture_;
    float duration_ = -1, elapsed_ = 0, emitCounter_ = 0;
    bool active_ = true, autoRemove_ = false;
    int total_ = 100;
    float emissionRate_ = 10;
    Vec2 gravity_, posVar_;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float angle_ = 90, angleVar_ = 0, life_ = 1, lifeVar_ = 0, speed_ = 0, speedVar_ = 0;
    float startSize_ = 10, startSizeVar_ = 0, endSize_ = kStartSizeEqualToEnd, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    uint32_t seed_ = 12345;
};

} // namespace eng
