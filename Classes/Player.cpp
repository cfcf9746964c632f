/*
 * Switches the hero between three textures and steers the jet, a child sprite drawn behind him.
 * create() runs onLoad() before it hands the hero out, because isFlip(), firePower() and
 * clearJump() use the jet without a null check.
 */
#include "Player.h"
#include <algorithm>

namespace {
// The jet's x in the hero picture for the unmirrored and the mirrored hero.
constexpr float kFireXRight = 7.31f;
constexpr float kFireXLeft = 25.6f;
constexpr float kFireY = 13.0f;
constexpr float kFireMaxScale = 1.2f;
} // namespace

Player* Player::create() {
    auto* p = new (std::nothrow) Player();
    if (p && p->initWithFile("player_none.png")) {
        p->autorelease();
        p->onLoad();
        return p;
    }
    delete p;
    return nullptr;
}

Player::~Player() = default;

void Player::onLoad() {
    auto& cache = eng::TextureCache::getInstance();
    noneTexture = cache.addImage("player_none.png");
    jumpTexture = cache.addImage("player_jump.png");
    bombTexture = cache.addImage("player_bomb.png");

    fire = eng::Sprite::create("player_fire.png");
    if (!fire) fire = eng::Sprite::create();
    // Anchored at its top middle, so a growing scale lengthens the jet downwards from a fixed
    // nozzle point.
    fire->setAnchorPoint({0.5f, 1.0f});
    fire->setPosition(kFireXRight, kFireY);
    fire->setScale(0);
    addChild(fire, -1);
}

void Player::none() {
    if (noneTexture) setTexture(noneTexture.get());
}

void Player::jump() {
    if (jumpTexture) setTexture(jumpTexture.get());
}

void Player::bomb() {
    if (bombTexture) setTexture(bombTexture.get());
}

void Player::isFlip(bool right) {
    // Only the jet is mirrored and moved; the hero's own sprite is not flipped here.
    fire->setFlippedX(!right);
    fire->setPosition(right ? kFireXRight : kFireXLeft, kFireY);
}

void Player::firePower(float vy) {
    // 11 m/s gives 0.5, and from 26.4 m/s up the scale stays at 1.2. Falling gives a negative
    // value, clamped to 0, which hides the jet.
    float s = vy / 22.0f;
    if (s > kFireMaxScale)
        s = kFireMaxScale;
    else if (s < 0)
        s = 0;
    fire->setScale(s);
}

void Player::clearJump() {
    jump();
    fire->setScale(kFireMaxScale);
}
