// The sound loader's state, shared by the audio calls (sdl/Audio.cpp), the decoding itself
// (sdl/SoundLoader.cpp) and the platform's way of running it: a thread of the job facility
// (native/SoundThread.cpp), or at once on a page (web/SoundOnPage.cpp).
#pragma once
#include "eng/Audio.h"
#include "sdl/MixerLib.h"
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace eng {

struct SoundFile {
    Mix_Chunk* chunk = nullptr;
    bool decoded = false; // the loader is done with it, chunk or not
    bool playWhenReady = false;
    int playVolume = MIX_MAX_VOLUME;
    bool playLoop = false;
};

struct SoundJob {
    std::string file;        // as asked for; empty for a measurement
    std::string fullPath;    // found on the main thread: the search paths are the main loop's
    uint64_t turn = 0;       // the main loop's turn when it was queued
    long* samples = nullptr; // measurements: the result, set before `measured`
    bool* measured = nullptr;
};

struct SoundWork; // the platform's

struct Audio::Impl {
    Impl();
    ~Impl();
    std::mutex mu;
    std::condition_variable idle;
    std::map<uint64_t, size_t> unfinished; // files queued or being decoded, by turn
    std::map<std::string, SoundFile> sounds;
    // Lines for the log, each with the turn its file was queued in; the log is the main loop's,
    // never the loader's.
    std::deque<std::pair<uint64_t, std::string>> notes;
    // Raised under mu with each line, read without it: most frames have no line to look at.
    std::atomic<bool> noted{false};
    // Turns of the main loop (dispatchLoads calls). A line is handed over two turns after its
    // file was queued, and headless frames wait only for files queued a turn before: the
    // launch's sounds have all of frame 0 and 1 to load, and a run that quits on frame 1
    // never waits for them. Only the main loop moves it.
    std::atomic<uint64_t> turn{0};
    static constexpr uint64_t kLag = 2;
    bool started = false, quit = false, withDevice = false;
    // Loader side; `mix` is published under mu before the first chunk.
    const MixerLib* mix = nullptr;
    bool mixerOpen = false, mixerFailed = false;
    std::unique_ptr<SoundWork> work;

    // The loader's side (sdl/SoundLoader.cpp).
    void run(SoundJob& job);
    bool ensureMixer(uint64_t turn);
    void closeMixer();
    // The platform's. Queues the file (stamped with the turn), or decodes it at once.
    void submit(SoundJob job);
    // Makes the loader's thread, where there is one; under mu.
    void startLoader();
    void loadLibrary();
    // Drops the files not yet begun and ends the loader; the mixer is closed.
    void stopLoader();
    // Main loop, once a frame: lets go of what the loader has finished with.
    void handOver();
};

} // namespace eng
