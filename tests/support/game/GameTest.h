// A headless engine set up with the game's assets and settings, for the game's component tests.
#pragma once
#include "TestSupport.h"
#include "eng/Runtime.h"

namespace testing_support {

/// A headless engine with the game's assets, its settings declared, the writable path in a
/// temporary folder and the "normal" pictures (content scale 1). Sounds played are recorded.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    /// Runs n frames.
    void frames(int n) { engine->frames(n); }
    /// Sounds played since the start (or the last clear).
    std::vector<std::string> sounds;
    std::unique_ptr<eng::HeadlessEngine> engine;
    std::unique_ptr<TempDir> data;
};

} // namespace testing_support
