/*
 * Runs the play field of one stage. Each update advances the Box2D world by one step, copies the
 * hero body's position to its sprite, then moves camera and frames, applies items and checks for
 * the end of the run. Contact callbacks arrive inside that step, so they change counters, flags
 * and state and leave velocities to update() and the buttons. A miss or a clear takes the state
 * out of Playing, and a delayed call then hands over to GameLayer. onLoad() must have built the
 * world and the hero before any of this moves.
 */
#include "Haikei.h"
#include "BackImage.h"
#include "Constants.h"
#include "Energy.h"
#include "GameLayer.h"
#include "ItemIndex.h"
#include "Manager.h"
#include "MyListener.h"
#include "Player.h"
#include "Util.h"
#include <box2d/box2d.h>

using namespace field_rules;

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

constexpr float kHeroPictureOffset = 5; // picture centre above the body centre, px
constexpr float kCameraStart = 180;     // hero height where the camera starts to follow
constexpr float kPlayBottom = 80;       // screen y of the play area's bottom edge
constexpr float kCameraRelease = 220;   // the camera lets go this far below the peak
// The piece's top, 960 px up, is then still 840 px below the peak. The lowest view, with the
// camera let go at 220 below the peak, reaches down to about 480, so the move is not seen.
constexpr float kWakuRecycle = 1800;    // a frame piece this far below the peak moves up
// A moved piece lands exactly on the stack: 15 + 2880 = 2895 = 1935 + 960.
constexpr float kWakuStep = 2880;       // three pieces of 960
constexpr float kWakuHeights[3] = {15, 975, 1935};

constexpr float kMissDelay = 1.5f;  // s
constexpr float kClearDelay = 1.7f; // s

float toM(float px) {
    return px / kPixelsPerMetre;
}

// Where the camera puts the field, and the scenery behind it, for a hero at heroY.
float fieldYFor(float heroY) {
    // Keeps the hero at screen height 260: heroY 500 gives -240, and 500 - 240 = 260. At heroY 180
    // it gives 80, the field's starting position, so the camera starts without a jump.
    return kCameraStart - heroY + kPlayBottom;
}
float backYFor(float fieldY) {
    return kPlayBottom + (fieldY - kPlayBottom) / BackImage::kParallax;
}

// A missing picture leaves an empty sprite, so the field still plays.
eng::Sprite* picture(const char* file) {
    eng::Sprite* s = eng::Sprite::create(file);
    return s ? s : eng::Sprite::create();
}

// Position and half extents are in metres. The world owns the body, and CreateFixture copies the
// shape, so the local box may go out of scope.
b2Body* makeBox(b2World& world, b2BodyType type, b2Vec2 pos, float hx, float hy, float density,
                float friction, bool fixedRotation = false) {
    b2BodyDef def;
    def.type = type;
    def.position = pos;
    def.fixedRotation = fixedRotation;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(hx, hy);
    b2FixtureDef fix;
    fix.shape = &box;
    fix.density = density;
    fix.friction = friction;
    fix.restitution = 0;
    body->CreateFixture(&fix);
    return body;
}
} // namespace

Haikei::Haikei() {
    auto& cache = eng::TextureCache::getInstance();
    fireTexture = cache.addImage("fire.png");
    fire2Texture = cache.addImage("fire_2.png");
}

// The world goes first (it owns every body), then the listener it pointed to.
Haikei::~Haikei() {
    world.reset();
    listener.reset();
}

Haikei* Haikei::create() {
    auto* h = new (std::nothrow) Haikei();
    if (h && h->init()) {
        h->autorelease();
        h->onLoad();
        return h;
    }
    delete h;
    return nullptr;
}

// The world comes first because ground, hero and walls create bodies in it. createMap() is
// virtual, which is why this runs after construction and not from the constructor.
void Haikei::onLoad() {
    setAnchorPoint({0, 0});
    setPosition(0, kPlayBottom);
    createBox2d();
    createMap();
    createJimen();
    createPlayer();
    createWaku();
    scheduleUpdate();
}

void Haikei::createBox2d() {
    world = std::make_unique<b2World>(b2Vec2(0, -kGravity));
    listener = std::make_unique<MyListener>(*this);
    world->SetContactListener(listener.get());
}

void Haikei::createMap() {
    eng::log("Haikei createMap()");
}

void Haikei::createJimen() {
    eng::Sprite* jimen = picture("game_jimen.png");
    jimen->setAnchorPoint({0.5f, 0});
    jimen->setPosition(160, jimenY);
    addChild(jimen, -15);

    jimenBody =
        makeBox(*world, b2_staticBody, b2Vec2(5, toM(jimenY + 7.5f)), 6.25f, toM(7.5f), 10, 0.5f);
}

void Haikei::createPlayer() {
    player = Player::create();
    if (!player) {
        eng::log("Haikei: player picture missing");
        // playerBody stays null, so update(), btnAction() and btnCancel() return at once and the
        // field stands still.
        return;
    }
    player->setPosition(160, jimenY + 40);
    addChild(player, -3);

    // The body starts 35 px above the ground line and the sprite 40, which is the 5 px of
    // kHeroPictureOffset. Fixed rotation keeps the hero upright after side hits.
    playerBody = makeBox(*world, b2_dynamicBody, b2Vec2(5, toM(jimenY + 35)), kHeroHalfWidthM,
                         kHeroHalfHeightM, 1, 0, true);
}

void Haikei::createWaku() {
    for (int i = 0; i < 3; ++i) {
        eng::Sprite* left = picture("waku_left.png");
        left->setAnchorPoint({1, 0});
        left->setPosition(20, kWakuHeights[i]);
        addChild(left, -6);
        eng::Sprite* right = picture("waku_right.png");
        right->setAnchorPoint({0, 0});
        right->setPosition(312, 0);
        // As a child of the left piece the right one follows it, so update() moves one node per
        // pair.
        left->addChild(right, -6);
        wakuLeft[i] = left;
    }
    // Box2D takes the root of the product of both frictions, and the hero's is 0, so neither wall
    // slows him, whatever its own value.
    makeBox(*world, b2_staticBody, b2Vec2(0.3125f, 312.5f), 0.3125f, 312.5f, 1, 0);
    makeBox(*world, b2_staticBody, b2Vec2(9.6875f, 312.5f), 0.3125f, 312.5f, 1, 0.1f);
}

void Haikei::createGoal(float y) {
    goalY = y;
    eng::Sprite* goal = picture("game_goal.png");
    goal->setAnchorPoint({0.5f, 0});
    goal->setPosition(160, y);
    addChild(goal, -10);
    // The camera stops once the goal is passed, at most one step's move (Box2D's limit) above
    // it: the scenery never scrolls further, so what lies beyond is never made.
    if (BackImage* back = BackImage::getInstance())
        back->setLowestY(backYFor(fieldYFor(y + b2_maxTranslation * kPixelsPerMetre)));
}

void Haikei::createItem(ItemKind kind, float x, float y) {
    Energy* e = Energy::create(kind);
    if (!e) {
        eng::log("Haikei: item picture %d missing", static_cast<int>(kind));
        return;
    }
    e->setPosition(x, y);
    addChild(e, -5);
    const bool bomb = kind == ItemKind::Bomb;
    (bomb ? bombs : energies).emplace_back(e);
    (bomb ? bombIndex : energyIndex).add(e);
}

void Haikei::beginContact(b2Contact* contact) {
    // Contacts that begin after the run are not counted, which is why endContact() refuses to go
    // below zero.
    if (state != FieldState::Playing) return;
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    bool hero = a == playerBody || b == playerBody;
    bool ground = a == jimenBody || b == jimenBody;
    if (!hero || !ground) return;
    ++groundContacts;
    // The contact the hero starts in is no landing, even when the first press came before the
    // world's first step reported it.
    if (leftGround) {
        player->none();
        isLanded = true;
        miss();
    }
}

void Haikei::endContact(b2Contact* contact) {
    b2Body* a = contact->GetFixtureA()->GetBody();
    b2Body* b = contact->GetFixtureB()->GetBody();
    bool hero = a == playerBody || b == playerBody;
    bool ground = a == jimenBody || b == jimenBody;
    if (hero && ground && groundContacts > 0) --groundContacts;
}

void Haikei::update(float /*dt*/) {
    if (!world || !playerBody) return;
    // A fixed step, whatever time the frame took, makes equal input give equal runs.
    world->Step(kStep, kVelocityIterations, kPositionIterations);
    // Read after the step, when the callbacks have updated the count. The launch breaks the
    // starting contact, the count falls to 0, and from here on the next ground contact is a
    // landing.
    if (!isFirst && groundContacts == 0) leftGround = true;

    const b2Vec2 body = playerBody->GetPosition();
    player->setPosition(body.x * kPixelsPerMetre, body.y * kPixelsPerMetre + kHeroPictureOffset);
    const float heroX = player->getPositionX();
    const float heroY = player->getPositionY();
    const float fieldY = getPositionY();
    // Nothing below moves the hero's node: one box serves both kinds of item.
    const eng::Rect box = player->getBoundingBox();

    if (state == FieldState::Playing) {
        if (playerBody->GetLinearVelocity().y > 0 && maxY < heroY) maxY = heroY;
        if (heroY > kCameraStart) {
            const float camY = fieldYFor(heroY);
            // With a peak of 1000 the camera follows the fall down to about 780 and stops with the
            // field at -520. The hero then drops out of the play area, and the test below reports
            // a miss once he is under 600.
            if (heroY > maxY - kCameraRelease) {
                setPositionY(camY);
                if (BackImage* back = BackImage::getInstance()) back->setPositionY(backYFor(camY));
            }
            const float limit = maxY - kWakuRecycle;
            for (eng::Sprite* waku : wakuLeft) {
                // The piece at 15 moves up once the peak passes 1815. One piece per frame is
                // enough, as the three stand 960 apart.
                if (waku->getPositionY() < limit) {
                    waku->setPositionY(waku->getPositionY() + kWakuStep);
                    break;
                }
            }
        }
        if (fieldY + heroY < kPlayBottom) miss();

        energyIndex.forEachIn(box, [&](Energy* e) {
            // The fall test just above may have ended the run in this same frame.
            if (state != FieldState::Playing) return;
            e->pickUp();
            Util::sound(e->getType() == ItemKind::StrongFire ? SOUND_FIRE_2 : SOUND_FIRE_1);
            const b2Vec2 v = playerBody->GetLinearVelocity();
            const float climb = climbSpeed(e->getType());
            // An item only ever raises the climb speed, so a plain one does not slow a hero still
            // rising on a strong one.
            if (v.y < climb) playerBody->SetLinearVelocity(b2Vec2(v.x, climb));
        });

        if (goalY < heroY) clear();
    } else if (state == FieldState::Cleared) {
        if (playerBody->GetLinearVelocity().y < 0)
            playerBody->SetLinearVelocity(b2Vec2(0, kClearedSpeed));
    } else if (state == FieldState::Missed) {
        // Cancels gravity anew each frame, so a landed hero stays put; after any other miss he
        // keeps falling.
        if (isLanded) playerBody->SetLinearVelocity(b2Vec2(0, 0));
    }

    // Outside the state branches, so bombs also burst and kick after a clear or a miss; miss()
    // then returns without effect. A bomb at exactly the hero's x counts as being on his right.
    bombIndex.forEachIn(box, [&](Energy* b) {
        b->pickUp();
        player->bomb();
        if (b->getPositionX() < heroX) {
            player->setFlippedX(true);
            playerBody->SetLinearVelocity(b2Vec2(kBombKickX, kBombKickY));
        } else {
            player->setFlippedX(false);
            playerBody->SetLinearVelocity(b2Vec2(-kBombKickX, kBombKickY));
        }
        eng::log("bomb x:%f y:%f", b->getPositionX(), b->getPositionY());
        bomb();
        miss();
    });

    player->firePower(playerBody->GetLinearVelocity().y);
}

void Haikei::miss() {
    // The first cause wins: landing, fall and bomb can coincide, and just one hand-over is
    // scheduled.
    if (state != FieldState::Playing) return;
    state = FieldState::Missed;
    Util::sound(SOUND_MISS);
    if (Manager* hud = Manager::getInstance()) hud->dispMiss();
    if (GameLayer* layer = GameLayer::getInstance()) layer->preloadNext(false);
    scheduleOnce([this](float dt) { missE(dt); }, kMissDelay, "missE");
}

void Haikei::missE(float /*dt*/) {
    if (GameLayer* layer = GameLayer::getInstance()) layer->gameOver();
}

void Haikei::clear() {
    state = FieldState::Cleared;
    Util::sound(SOUND_CLEAR);
    if (Manager* hud = Manager::getInstance()) hud->dispGoal();
    // Saved now, so that neither a give-up nor a closed window during the banner loses it.
    if (GameLayer* layer = GameLayer::getInstance()) {
        layer->recordClear();
        layer->preloadNext(true);
    }
    scheduleOnce([this](float dt) { clearE(dt); }, kClearDelay, "clearE");
}

void Haikei::clearE(float /*dt*/) {
    if (GameLayer* layer = GameLayer::getInstance()) layer->clear();
}

void Haikei::btnLeft() {
    btnAction(false);
}
void Haikei::btnRight() {
    btnAction(true);
}

void Haikei::btnAction(bool right) {
    if (state != FieldState::Playing || !playerBody) return;
    float vy = playerBody->GetLinearVelocity().y;
    // The first press launches: it replaces the vertical speed, while later presses keep it and
    // change just the sideways one.
    if (isFirst) {
        isFirst = false;
        Util::sound(SOUND_FIRE_1);
        player->jump();
        vy = kLaunchSpeed;
    }
    player->setFlippedX(!right);
    player->isFlip(right);
    playerBody->SetLinearVelocity(b2Vec2(right ? kSideSpeed : -kSideSpeed, vy));
}

void Haikei::btnCancel() {
    if (state != FieldState::Playing || !playerBody) return;
    playerBody->SetLinearVelocity(b2Vec2(0, playerBody->GetLinearVelocity().y));
}

void Haikei::bomb() {
    Util::sound(SOUND_BOMB);
    eng::ParticleSystem* p = eng::ParticleSystem::createExplosion();
    if (!p) return;
    p->setTexture(fireTexture.get());
    p->setRadialAccel(-10);
    p->setRadialAccelVar(2);
    p->setPosition(player->getPosition());
    p->setLife(0.3f);
    p->setLifeVar(0.1f);
    p->setSpeed(120);
    p->setSpeedVar(30);
    p->setStartSize(35);
    p->setStartSizeVar(10);
    p->setEndSize(10);
    p->setStartColor({0.9f, 0.9f, 0.9f, 0.8f});
    p->setStartColorVar({0, 0, 0, 0.2f});
    p->setEndColor({0.5f, 0.5f, 0.5f, 0});
    p->setEndColorVar({0, 0, 0, 0.2f});
    // The burst is over long before the screen changes; let it go when done.
    p->setAutoRemoveOnFinish(true);
    addChild(p, 0);
    bomb2();
}

void Haikei::bomb2() {
    eng::ParticleSystem* p = eng::ParticleSystem::createFireworks();
    if (!p) return;
    p->setTexture(fire2Texture.get());
    // Emission has to end for the auto-removal to happen. With lives of up to 0.5 s the last spark
    // is gone after about 0.65 s.
    p->setDuration(0.15f);
    p->setAutoRemoveOnFinish(true);
    p->setGravity({0, -300});
    p->setRadialAccel(0);
    p->setRadialAccelVar(0);
    p->setTangentialAccel(0);
    p->setTangentialAccelVar(0);
    p->setPosition(player->getPosition());
    p->setAngle(0);
    p->setAngleVar(360);
    p->setLife(0.4f);
    p->setLifeVar(0.1f);
    p->setSpeed(150);
    p->setSpeedVar(30);
    p->setStartSize(10);
    p->setStartSizeVar(5);
    p->setEndSize(2);
    p->setStartColor({0.6f, 0.6f, 0.6f, 0.7f});
    p->setStartColorVar({0, 0, 0, 0.5f});
    p->setEndColor({0, 0, 0, 0.2f});
    p->setEndColorVar({0, 0, 0, 0.1f});
    addChild(p, 0);
}
