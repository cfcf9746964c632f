// One frame update of the largest stage against a bare Box2D world of the same bodies, stepped
// the same way. Both run in this process; the ratio of their times per frame is printed last.
#include "GameLayer.h"
#include "Haikei.h"
#include "Player.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kLargestStage = 20;
// The hero hops straight up every 90 frames (80 in the air): the camera follows him above 180,
// and at 20 m/s he stays clear of the stage's first bombs. Set on the body, not through the
// controls, so that the landings do not end the run: every frame is a playing frame.
constexpr int kHopPeriod = 90;
constexpr float kHopSpeed = 20;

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

std::unique_ptr<eng::HeadlessEngine> makeEngine() {
    eng::setLogToStderr(false);
    auto& files = eng::FileUtils::getInstance();
    files.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    files.setSearchPaths({"normal"});
    files.setSearchResolutionsOrder({"normal"});
    return std::make_unique<eng::HeadlessEngine>(eng::Size(320, 568), false);
}

// The field's update: world step, hero picture, camera, frame pieces, every item and bomb.
void BM_FieldUpdate(benchmark::State& state) {
    auto engine = makeEngine();
    eng::Director::getInstance()->runWithScene(GameLayer::scene(kLargestStage));
    engine->frames(1);
    Haikei* field = GameLayer::getInstance()->getHaikei();
    b2Body* hero = field->getPlayerBody();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kHopPeriod == 0) hero->SetLinearVelocity(b2Vec2(0, kHopSpeed));
        field->update(1.0f / 60);
    }
    if (field->getState() != 0) state.SkipWithError("the run ended: not a playing frame");
    benchmark::DoNotOptimize(field->getPlayer()->getPositionY());
}

// The same four bodies and the same hops, stepped the same way, and nothing else.
void BM_BareWorld(benchmark::State& state) {
    b2World world(b2Vec2(0, -30));
    box(world, b2_staticBody, b2Vec2(5, 7.5f / 32), 6.25f, 7.5f / 32, 10, 0.5f);
    b2Body* hero = box(world, b2_dynamicBody, b2Vec2(5, 35.0f / 32), 0.125f, 0.625f, 1, 0, true);
    box(world, b2_staticBody, b2Vec2(0.3125f, 312.5f), 0.3125f, 312.5f, 1, 0);
    box(world, b2_staticBody, b2Vec2(9.6875f, 312.5f), 0.3125f, 312.5f, 1, 0.1f);
    world.Step(1.0f / 60, 8, 3);
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % kHopPeriod == 0) hero->SetLinearVelocity(b2Vec2(0, kHopSpeed));
        world.Step(1.0f / 60, 8, 3);
    }
    benchmark::DoNotOptimize(hero->GetPosition().y);
}

BENCHMARK(BM_FieldUpdate)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_BareWorld)->Unit(benchmark::kNanosecond);

// Keeps the time per iteration of each run, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perIteration[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perIteration;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto field = reporter.perIteration.find("BM_FieldUpdate");
    auto bare = reporter.perIteration.find("BM_BareWorld");
    if (field != reporter.perIteration.end() && bare != reporter.perIteration.end() &&
        bare->second > 0)
        std::printf("frame update of stage %d / bare world step: %.2f\n", kLargestStage,
                    field->second / bare->second);
    benchmark::Shutdown();
    return 0;
}
