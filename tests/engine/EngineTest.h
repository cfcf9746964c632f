// A headless engine whose pictures come from the PNG test suite in the fixtures.
#pragma once
#include "TestSupport.h"
#include "eng/Engine.h"
#include "eng/Runtime.h"
#include <gtest/gtest.h>

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogToStderr(false);
        auto& fu = eng::FileUtils::getInstance();
        std::string pictures = testing_support::fixture("pngsuite");
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise use
        // a null engine and scene.
        ASSERT_FALSE(HasFailure()) << "the tests below draw its pictures";
        fu.setAssetRoot(pictures);
        // The file lookup is a shared instance, so paths set by an earlier test in the same
        // process are cleared.
        fu.setSearchPaths({});
        fu.setSearchResolutionsOrder({});
        engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, 568));
        engine->view()->setDesignResolutionSize(320, 568, eng::ResolutionPolicy::ShowAll);
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
    }
    // Called even when SetUp stopped early; resetting a null pointer does nothing.
    void TearDown() override { engine.reset(); }
    void frames(int n) { engine->frames(n); }
    /// A 32 x 32 picture.
    static constexpr const char* kPicture = "basn6a08.png";
    std::unique_ptr<eng::HeadlessEngine> engine;
    eng::Scene* scene = nullptr;
};
