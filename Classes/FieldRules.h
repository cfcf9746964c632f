// The rules of the play field, which the stage solver plans with: scale, gravity, the speeds
// the controls and the items give, the hero's boxes, the kinds of item.
#pragma once

/// What lies on the field; the number also names the picture ("game_energy_<n>.png").
enum class ItemKind : unsigned char { Fire = 1, StrongFire = 2, Bomb = 3 };

namespace field_rules {

/// One physics step: the field steps at 60 Hz whatever the frame took.
inline constexpr float kStep = 1.0f / 60.0f;
/// Pixels per metre of the physics world.
inline constexpr float kPixelsPerMetre = 32;
/// The downward pull, m/s².
inline constexpr float kGravity = 30;

// Speeds in m/s.
inline constexpr float kLaunchSpeed = 25; // upwards, the first press
inline constexpr float kSideSpeed = 8;    // while a side is held
inline constexpr float kFireSpeed = 25;   // upwards at least, after a fire item
inline constexpr float kStrongSpeed = 35; // the same after a strong fire item
inline constexpr float kBombKickX = 10;   // away from the bomb
inline constexpr float kBombKickY = 5;
inline constexpr float kClearedSpeed = 35; // the climb out after the goal

/// The hero's body, half extents in metres.
inline constexpr float kHeroHalfWidthM = 0.125f;
inline constexpr float kHeroHalfHeightM = 0.625f;
/// The hero's picture, whose box takes the items, in field pixels.
inline constexpr float kHeroWidth = 33;
inline constexpr float kHeroHeight = 46;

/// The upward speed a fire item gives at least.
constexpr float climbSpeed(ItemKind kind) {
    return kind == ItemKind::StrongFire ? kStrongSpeed : kFireSpeed;
}

} // namespace field_rules
