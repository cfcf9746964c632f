/*
 * Gives each test its own headless engine and temporary folder, configured through shared
 * singletons.
 */
#include "GameTest.h"
#include "GameSettings.h"
#include "eng/Engine.h"

namespace testing_support {

void GameTest::SetUp() {
    eng::setLogToStderr(false);
    declareSettings();
    data = std::make_unique<TempDir>();
    auto& fu = eng::FileUtils::getInstance();
    fu.setAssetRoot(SKYVOLT_SOURCE_ASSETS);
    fu.setSearchPaths({"normal"});
    fu.setSearchResolutionsOrder({"normal"});
    fu.setWritablePath(data->path());
    engine = std::make_unique<eng::HeadlessEngine>(eng::Size(320, 568));
    eng::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(
        320, 568, eng::ResolutionPolicy::ShowAll);
    sounds.clear();
    eng::Audio::getInstance().setPlayObserver(
        [this](const std::string& f) { sounds.push_back(f); });
}

void GameTest::TearDown() {
    // The observer captures this fixture and appends to its sounds, so it must be detached before
    // the fixture is destroyed.
    eng::Audio::getInstance().setPlayObserver(nullptr);
    // The engine ends first, while the folder behind the writable path still exists.
    engine.reset();
    data.reset();
}

} // namespace testing_support
