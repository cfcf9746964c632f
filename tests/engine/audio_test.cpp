// Sound effects: files decode on the loader whether or not a device plays them, their lines
// reach the log on a fixed frame, and a sound asked for while it decodes plays once ready.
#include "TestSupport.h"
#include "eng/Audio.h"
#include "eng/FileUtils.h"
#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>

using namespace eng;

namespace {

TEST(AudioWithoutDevice, FilesStillDecodeAndEveryEffectIsReported) {
    testing_support::TempDir dir;
    std::filesystem::copy_file(std::string(SKYVOLT_SOURCE_ASSETS) + "/fire00.wav",
                               dir.file("beep.wav"));
    std::fclose(std::fopen(dir.file("empty.wav").c_str(), "w"));
    FileUtils::getInstance().setAssetRoot(dir.path());
    FileUtils::getInstance().setSearchPaths({});
    testing_support::LogCapture logs;
    Audio& a = Audio::getInstance();
    ASSERT_TRUE(a.open(false));
    std::vector<std::string> played;
    a.setPlayObserver([&](const std::string& f) { played.push_back(f); });
    for (const char* f : {"beep.wav", "empty.wav", "missing.wav"}) a.preloadEffect(f);
    // The loader's lines reach the log on the main loop, on the third headless frame however
    // fast the loader is.
    auto frame = [&] {
        a.dispatchLoads();
        a.waitForLoads();
    };
    frame(), frame();
    EXPECT_FALSE(logs.contains("audio: cannot load empty.wav"));
    frame();
    EXPECT_TRUE(logs.contains("audio: cannot load empty.wav"));
    EXPECT_TRUE(logs.contains("audio: cannot load missing.wav"));
    EXPECT_FALSE(logs.contains("audio: cannot load beep.wav"));
    a.playEffect("beep.wav");
    a.playEffect("missing.wav");
    EXPECT_EQ(played, (std::vector<std::string>{"beep.wav", "missing.wav"}));
    a.setPlayObserver(nullptr);
    a.close();
}

// The launch makes the loader before audio opens and asks for the mixer ahead of any file; a
// run that ends before audio opens must still end its loader, and audio opens afterwards.
TEST(AudioWithoutDevice, ALoaderMadeAheadEndsUnopenedAndAudioOpensAfterIt) {
    testing_support::TempDir dir;
    std::filesystem::copy_file(std::string(SKYVOLT_SOURCE_ASSETS) + "/fire00.wav",
                               dir.file("beep.wav"));
    FileUtils::getInstance().setAssetRoot(dir.path());
    FileUtils::getInstance().setSearchPaths({});
    testing_support::LogCapture logs;
    Audio& a = Audio::getInstance();
    a.close();
    a.startLoader();
    a.loadLibrary();
    a.close();
    a.startLoader();
    ASSERT_TRUE(a.open(false));
    a.preloadEffect("beep.wav");
    a.preloadEffect("missing.wav");
    for (int i = 0; i < 3; ++i) a.dispatchLoads(), a.waitForLoads();
    EXPECT_TRUE(logs.contains("audio: cannot load missing.wav"));
    EXPECT_FALSE(logs.contains("audio: cannot load beep.wav"));
    a.close();
}

// With a device (the dummy driver here), a sound asked for while the loader is still at it is
// not lost: it plays once decoded, and the call itself never waits for the loader.
TEST(AudioWithDevice, ASoundAskedForBeforeItIsDecodedPlaysWhenReady) {
    testing_support::TempDir dir;
    std::filesystem::copy_file(std::string(SKYVOLT_SOURCE_ASSETS) + "/Clapping_short.mp3",
                               dir.file("clap.mp3"));
    FileUtils::getInstance().setAssetRoot(dir.path());
    FileUtils::getInstance().setSearchPaths({});
    Audio& a = Audio::getInstance();
    a.close();
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy"); // a device that needs no sound card
    ASSERT_TRUE(a.open(true));
    // The loader's first job loads the mixer itself, so the file cannot be ready yet.
    a.preloadEffect("clap.mp3");
    EXPECT_EQ(a.playEffect("clap.mp3"), -1);
    int playing = 0;
    for (int i = 0; i < 400 && playing == 0; ++i) {
        SDL_Delay(5);
        playing = a.playingCount();
    }
    EXPECT_EQ(playing, 1);
    // Ready now: plays at once, on a channel of its own.
    EXPECT_GE(a.playEffect("clap.mp3"), 0);
    EXPECT_EQ(a.playingCount(), 2);
    a.close();
}

} // namespace
