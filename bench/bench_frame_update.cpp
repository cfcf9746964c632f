// One frame update of the largest stage against what it cannot do without: a bare Box2D world
// of the same bodies, stepped the same way, and the same items kept sorted by height, only those
// level with the hero's box tested, as the field does. The two run in turn in this process; the
// figure is the median ratio.
#include "Energy.h"
#include "GameLayer.h"
#include "Haikei.h"
#include "Interleave.h"
#include "Player.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cstdlib>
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

// The same four bodies, the same hops, and the items and the bombs each in their own index.
class BareField {
  public:
    BareField(const std::vector<PlainItem>& energies, const std::vector<PlainItem>& bombs,
              float heroW, float heroH)
        : world_(b2Vec2(0, -30)), energies_(energies), bombs_(bombs), halfW_(heroW / 2),
          halfH_(heroH / 2) {
        box(world_, b2_staticBody, b2Vec2(5, 7.5f / 32), 6.25f, 7.5f / 32, 10, 0.5f);
        hero_ = box(world_, b2_dynamicBody, b2Vec2(5, 35.0f / 32), 0.125f, 0.625f, 1, 0, true);
        box(world_, b2_staticBody, b2Vec2(0.3125f, 312.5f), 0.3125f, 312.5f, 1, 0);
        box(world_, b2_staticBody, b2Vec2(9.6875f, 312.5f), 0.3125f, 312.5f, 1, 0.1f);
        world_.Step(kStep, 8, 3);
    }
    void frame() {
        if (frame_++ % kHopPeriod == 0) hero_->SetLinearVelocity(b2Vec2(0, kHopSpeed));
        world_.Step(kStep, 8, 3);
        b2Vec2 p = hero_->GetPosition();
        float x = p.x * 32, y = p.y * 32 + 5;
        taken_ += energies_.take(x - halfW_, x + halfW_, y - halfH_, y + halfH_);
        taken_ += bombs_.take(x - halfW_, x + halfW_, y - halfH_, y + halfH_);
        benchmark::DoNotOptimize(taken_);
    }

  private:
    b2World world_;
    b2Body* hero_;
    PlainIndex energies_, bombs_;
    float halfW_, halfH_;
    int frame_ = 0, taken_ = 0;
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
    BareField bare(energies, bombs, heroBox.size.width, heroBox.size.height);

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
    bench::print("frame update / bare world + sorted index", f, 1e6 / kFramesPerRep, "us",
                 "<= 1.1");

    return 0;
}
