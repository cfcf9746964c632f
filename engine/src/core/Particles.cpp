/*
 * Simulates short-lived particles and draws each as a textured square. Every update first emits
 * new particles while the system is active, then ages and moves the living ones, and finally
 * erases the dead. Positions are relative to the node, so moving the node moves particles already
 * in flight. total_ caps how many live at once.
 */
#include "eng/Particles.h"
#include "eng/Renderer.h"
#include <algorithm>
#include <cmath>

namespace eng {

ParticleSystem* ParticleSystem::createWithTotalParticles(int n) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->initWithTotalParticles(n)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool ParticleSystem::initWithTotalParticles(int n) {
    total_ = std::max(1, n);
    anchor_ = {0.5f, 0.5f};
    // update never goes beyond total_, so emitting does not have to reallocate the list.
    particles_.reserve(static_cast<size_t>(total_));
    scheduleUpdate();
    return true;
}

ParticleSystem* ParticleSystem::createExplosion() {
    ParticleSystem* p = createWithTotalParticles(120);
    if (!p) return nullptr;
    p->duration_ = 0.1f;
    // 1200 a second for 0.1 s comes to the 120 particles allowed.
    p->emissionRate_ = 120 / 0.1f;
    p->angle_ = 90, p->angleVar_ = 360;
    p->speed_ = 70, p->speedVar_ = 40;
    p->life_ = 5, p->lifeVar_ = 2;
    p->startSize_ = 15, p->startSizeVar_ = 10, p->endSize_ = kStartSizeEqualToEnd;
    p->startColor_ = {0.7f, 0.1f, 0.2f, 1}, p->startColorVar_ = {0.5f, 0.5f, 0.5f, 0};
    p->endColor_ = {0.5f, 0.5f, 0.5f, 0}, p->endColorVar_ = {0.5f, 0.5f, 0.5f, 0};
    return p;
}

ParticleSystem* ParticleSystem::createFireworks() {
    ParticleSystem* p = createWithTotalParticles(1500);
    if (!p) return nullptr;
    // A negative duration never runs out, as update only tests durations from 0 up.
    p->duration_ = -1;
    p->gravity_ = {0, -90};
    p->angle_ = 90, p->angleVar_ = 20;
    p->speed_ = 180, p->speedVar_ = 50;
    p->life_ = 3.5f, p->lifeVar_ = 1;
    // The total divided by the mean life, about 429 a second, replaces particles roughly as fast
    // as they die.
    p->emissionRate_ = 1500 / 3.5f;
    p->startSize_ = 8, p->startSizeVar_ = 2, p->endSize_ = kStartSizeEqualToEnd;
    p->startColor_ = {0.5f, 0.5f, 0.5f, 1}, p->startColorVar_ = {0.5f, 0.5f, 0.5f, 0.1f};
    p->endColor_ = {0.1f, 0.1f, 0.1f, 0.2f}, p->endColorVar_ = {0.1f, 0.1f, 0.1f, 0.2f};
    return p;
}

// Returns a value from -1 up to but not including 1. Unsigned overflow wraps by definition, and
// the shift drops the low bits, the least random ones of such a generator; the 24 left fit a float
// exactly.
float ParticleSystem::rnd() {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<float>(seed_ >> 8) / static_cast<float>(1u << 24) * 2 - 1;
}

namespace {
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
} // namespace

void ParticleSystem::emit() {
    Particle p{};
    float life = std::max(0.0f, life_ + lifeVar_ * rnd());
    p.timeToLive = life;
    p.pos = {posVar_.x * rnd(), posVar_.y * rnd()};
    // Braced lists are evaluated left to right, so the order of the rnd calls is fixed and equal
    // seeds give equal particles.
    Color4F s{clamp01(startColor_.r + startColorVar_.r * rnd()),
              clamp01(startColor_.g + startColorVar_.g * rnd()),
              clamp01(startColor_.b + startColorVar_.b * rnd()),
              clamp01(startColor_.a + startColorVar_.a * rnd())};
    Color4F e{clamp01(endColor_.r + endColorVar_.r * rnd()),
              clamp01(endColor_.g + endColorVar_.g * rnd()),
              clamp01(endColor_.b + endColorVar_.b * rnd()),
              clamp01(endColor_.a + endColorVar_.a * rnd())};
    p.color = s;
    // Changes are stored per second, so that the end values are reached as life runs out: red
    // going from 0.7 to 0.5 over 5 s changes by -0.04 a second. A life of 0 gives 0 here instead
    // of a division by zero.
    float inv = life > 0 ? 1 / life : 0;
    p.deltaColor = {(e.r - s.r) * inv, (e.g - s.g) * inv, (e.b - s.b) * inv, (e.a - s.a) * inv};
    p.size = std::max(0.0f, startSize_ + startSizeVar_ * rnd());
    if (endSize_ == kStartSizeEqualToEnd)
        p.deltaSize = 0;
    else
        p.deltaSize = (std::max(0.0f, endSize_ + endSizeVar_ * rnd()) - p.size) * inv;
    float a = (angle_ + angleVar_ * rnd()) * static_cast<float>(M_PI) / 180;
    float v = speed_ + speedVar_ * rnd();
    p.dir = {std::cos(a) * v, std::sin(a) * v};
    p.radialAccel = radialAccel_ + radialAccelVar_ * rnd();
    p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * rnd();
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (active_ && emissionRate_ > 0) {
        float rate = 1 / emissionRate_;
        // Time is not saved up while the system is full; otherwise the first free places would be
        // filled in a burst.
        if (static_cast<int>(particles_.size()) < total_) emitCounter_ += dt;
        while (static_cast<int>(particles_.size()) < total_ && emitCounter_ > 0) {
            emit();
            // May go below zero, and the overrun counts against the next frame. At 100 a second, a
            // frame of 0.045 s emits 5 and leaves -0.005.
            emitCounter_ -= rate;
        }
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ > duration_) active_ = false;
    }
    for (auto& p : particles_) {
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        Vec2 radial;
        float len = p.pos.length();
        // A particle exactly at the centre has no outward direction, so radial stays zero and only
        // gravity acts on it.
        if (len > 0) radial = p.pos * (1 / len);
        Vec2 tangential(-radial.y, radial.x);
        Vec2 acc = radial * p.radialAccel + tangential * p.tangentialAccel + gravity_;
        // Velocity is updated before position, so this frame's acceleration already affects the
        // move.
        p.dir = p.dir + acc * dt;
        p.pos = p.pos + p.dir * dt;
        p.color.r += p.deltaColor.r * dt, p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt, p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    }
    std::erase_if(particles_, [](const Particle& p) { return p.timeToLive <= 0; });
    // Removal waits until emission has stopped and the last particle has died, so nothing vanishes
    // in mid-flight.
    if (!active_ && particles_.empty() && autoRemove_ && parent_) {
        unscheduleUpdate();
        removeFromParent();
    }
}

std::string ParticleSystem::imageName() const {
    return texture_ ? texture_->getFileName() : "";
}

void ParticleSystem::draw(Renderer& r, const Affine& toWorld, uint8_t opacity) {
    if (!texture_) return;
    for (auto& p : particles_) {
        float h = p.size / 2;
        Vec2 q[4] = {
            toWorld.apply({p.pos.x - h, p.pos.y - h}), toWorld.apply({p.pos.x + h, p.pos.y - h}),
            toWorld.apply({p.pos.x - h, p.pos.y + h}), toWorld.apply({p.pos.x + h, p.pos.y + h})};
        // Clamped first, because the steps can carry a colour slightly outside 0 to 1, and
        // converting an out-of-range float to uint8_t is undefined.
        auto c = [](float v) { return static_cast<uint8_t>(clamp01(v) * 255); };
        Color4B col{c(p.color.r), c(p.color.g), c(p.color.b),
                    static_cast<uint8_t>(c(p.color.a) * opacity / 255)};
        r.drawQuad(texture_.get(), q, Rect(0, 0, 1, 1), col, Blend::Alpha);
    }
}

} // namespace eng
