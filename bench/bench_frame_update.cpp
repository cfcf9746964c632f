// One frame update of the largest stage against what it cannot do without: a bare Box2D world
// of the same bodies, stepped the same way with a contact listener counting the hero's ground
// contacts, the same items kept sorted by height, only those level with the hero's box tested,
// and the field's own sums in plain numbers (the hero's picture, the camera, the scenery, the
// frame pieces, the flame, the miss and goal checks), as the field does. The two run in turn in
// this process; the figure is the median ratio.
#include "Energy.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Interleave.h"
#include "Player.h"
#include "eng/Engine.h"
#include "eng/Http.h"
#include "eng/Runtime.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kLargestStage = 20;
constexpr int kFramesPerRep = 300;
// The hero hops straight up every 90 frames (80 in the air): the camera follows him above 180,
// and at 20 m/s he stays clear of the stage's first bombs. Set on the body, not through the
// controls, so that the landings do not end the run: every frame is a playing frame.
constexpr int kHopPeriod = 90;
constexpr float kHopSpeed = 20;
constexpr float kStep = 1.0f / 60;

b2Body* box(b2World& w, b2BodyType type, b2Vec2 pos, float hx, float hy, float density,
            float friction, bool fixedRotation = false) {
    b2BodyDef def;
    def.type = type;
    def.position = pos;
    def.fixedRotation = fixedRotation;
    b2Body* b = w.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(hx, hy);
    b2FixtureDef fix;
    fix.shape = &shape;
    fix.density = density;
    fix.friction = friction;
    b->CreateFixture(&fix);
    return b;
}

struct PlainItem {
    float x, y;
    int taken;
    int kind;
};

// Items by height: a lower bound on the box's bottom, then a walk up to its top.
class PlainIndex {
  public:
    explicit PlainIndex(std::vector<PlainItem> items) : items_(std::move(items)) {
        std::stable_sort(items_.begin(), items_.end(),
                         [](const PlainItem& a, const PlainItem& b) { return a.y < b.y; });
    }
    int take(float minX, float maxX, float minY, float maxY) {
        auto lo = std::lower_bound(items_.begin(), items_.end(), minY,
                                   [](const PlainItem& it, float y) { return it.y < y; });
        int n = 0;
        for (auto it = lo; it != items_.end() && it->y <= maxY; ++it)
            if (!it->taken && it->x >= minX && it->x <= maxX) it->taken = 1, ++n;
        return n;
    }

  private:
    std::vector<PlainItem> items_;
};

// The hero's contacts with the ground, counted as they begin and end.
class GroundContacts : public b2ContactListener {
  public:
    b2Body *hero = nullptr, *ground = nullptr;
    int touching = 0;
    void BeginContact(b2Contact* c) override {
        if (isHeroOnGround(c)) ++touching;
    }
    void EndContact(b2Contact* c) override {
        if (isHeroOnGround(c) && touching > 0) --touching;
    }

  private:
    bool isHeroOnGround(b2Contact* c) const {
        b2Body* a = c->GetFixtureA()->GetBody();
        b2Body* b = c->GetFixtureB()->GetBody();
        return (a == hero || b == hero) && (a == ground || b == ground);
    }
};

// Where the field stands when the run starts.
struct FieldStart {
    float fieldY, maxY, goalY;
    float frames[3]; // the left frame pieces' heights
};

// The same four bodies, the same hops, the items and the bombs each in their own index, and
// the field's camera, scenery, frame pieces and flame as plain numbers.
class BareField {
  public:
    BareField(const std::vector<PlainItem>& energies, const std::vector<PlainItem>& bombs,
              float heroW, float heroH, const FieldStart& start)
        : world_(b2Vec2(0, -30)), energies_(energies), bombs_(bombs), halfW_(heroW / 2),
          halfH_(heroH / 2), fieldY_(start.fieldY), maxY_(start.maxY), goalY_(start.goalY) {
        std::copy(std::begin(start.frames), std::end(start.frames), frames_);
        world_.SetContactListener(&contacts_);
        contacts_.ground =
            box(world_, b2_staticBody, b2Vec2(5, 7.5f / 32), 6.25f, 7.5f / 32, 10, 0.5f);
        hero_ = box(world_, b2_dynamicBody, b2Vec2(5, 35.0f / 32), 0.125f, 0.625f, 1, 0, true);
        contacts_.hero = hero_;
        box(world_, b2_staticBody, b2Vec2(0.3125f, 312.5f), 0.3125f, 312.5f, 1, 0);
        box(world_, b2_staticBody, b2Vec2(9.6875f, 312.5f), 0.3125f, 312.5f, 1, 0.1f);
        world_.Step(kStep, 8, 3);
    }
    void frame() {
        if (frame_++ % kHopPeriod == 0) hero_->SetLinearVelocity(b2Vec2(0, kHopSpeed));
        world_.Step(kStep, 8, 3);
        b2Vec2 p = hero_->GetPosition();
        const float vy = hero_->GetLinearVelocity().y;
        float x = p.x * 32, y = p.y * 32 + 5;
        // The camera follows the peak, the scenery at 1/6.5 of it, and a frame piece far
        // below the peak moves up.
        if (vy > 0 && maxY_ < y) maxY_ = y;
        if (y > 180) {
            if (y > maxY_ - 220) {
                fieldY_ = 180 - y + 80;
                backY_ = 80 + (fieldY_ - 80) / 6.5f;
            }
            for (float& piece : frames_)
                if (piece < maxY_ - 1800) {
                    piece += 2880;
                    break;
                }
        }
        ended_ += (fieldY_ + y < 80) + (goalY_ < y);
        taken_ += energies_.take(x - halfW_, x + halfW_, y - halfH_, y + halfH_);
        taken_ += bombs_.take(x - halfW_, x + halfW_, y - halfH_, y + halfH_);
        flame_ = std::clamp(vy / 22.0f, 0.0f, 1.2f);
        benchmark::DoNotOptimize(taken_);
        benchmark::DoNotOptimize(ended_);
        benchmark::DoNotOptimize(backY_);
        benchmark::DoNotOptimize(flame_);
    }

  private:
    GroundContacts contacts_; // outlives the world, which is destroyed first
    b2World world_;
    b2Body* hero_;
    PlainIndex energies_, bombs_;
    float halfW_, halfH_;
    float fieldY_, maxY_, goalY_, backY_ = 0, flame_ = 0;
    float frames_[3];
    int frame_ = 0, taken_ = 0, ended_ = 0;
};

// Named, not inlined: instruction counts of each side come from
// valgrind --tool=callgrind --toggle-collect=gameFrames --toggle-collect=bareFrames.
__attribute__((noinline)) void gameFrames(eng::Director* director, b2Body* hero, int& frame) {
    for (int i = 0; i < kFramesPerRep; ++i) {
        if (frame++ % kHopPeriod == 0) hero->SetLinearVelocity(b2Vec2(0, kHopSpeed));
        director->mainLoop(kStep, false); // the whole frame: scheduler, actions, field
    }
}

__attribute__((noinline)) void bareFrames(BareField& bare) {
    for (int i = 0; i < kFramesPerRep; ++i) bare.frame();
}

} // namespace

int main(int argc, char** argv) {
    int reps = argc > 1 ? std::atoi(argv[1]) : 41;
    eng::setLogToStderr(false);
    auto& files = eng::FileUtils::getInstance();
    files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    files.setSearchPaths({"normal"});
    files.setSearchResolutionsOrder({"normal"});
    eng::HeadlessEngine engine(eng::Size(320, 568), false);
    // A player reaches a stage from the title, whose icon strip leaves the HTTP client made (its
    // hand-over is asked every frame too),
    eng::HttpClient::getInstance();
    // and the picture workers wait for preloads, as they do from the launch on.
    eng::TextureCache::getInstance().startWorkers();
    eng::Director* director = eng::Director::getInstance();
    director->runWithScene(GameLayer::scene(kLargestStage));
    engine.frames(1);
    Haikei* field = GameLayer::getInstance()->getHaikei();
    b2Body* hero = field->getPlayerBody();

    auto plain = [](const std::vector<eng::RefPtr<Energy>>& list) {
        std::vector<PlainItem> items;
        for (const auto& e : list)
            items.push_back(
                {e->getPositionX(), e->getPositionY(), 0, static_cast<int>(e->getType())});
        return items;
    };
    std::vector<PlainItem> energies = plain(field->getEnergies()), bombs = plain(field->getBombs());
    eng::Rect heroBox = field->getPlayer()->getBoundingBox();
    FieldStart start{field->getPositionY(), field->getMaxY(), field->getGoalY(), {}};
    for (int i = 0; i < 3; ++i) start.frames[i] = field->getWaku(i)->getPositionY();
    BareField bare(energies, bombs, heroBox.size.width, heroBox.size.height, start);

    int frame = 0;
    auto gameRep = [&] { gameFrames(director, hero, frame); };
    auto bareRep = [&] { bareFrames(bare); };
    bench::Figures f = bench::interleave(reps, gameRep, bareRep);
    if (field->getState() != FieldState::Playing) {
        std::fprintf(stderr, "the run ended: not every frame was a playing frame\n");
        return 1;
    }
    std::printf("stage %d: %zu items; %d frames a repetition, %d repetitions\n", kLargestStage,
                energies.size() + bombs.size(), kFramesPerRep, reps);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average %.1f\n", load[0]);
    bench::print("frame update / bare world + sorted index + field sums", f, 1e6 / kFramesPerRep,
                 "us", "<= 1.1");

    eng::HttpClient::destroyInstance(); // its worker joined before the statics go
    return 0;
}
