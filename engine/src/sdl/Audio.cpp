#include "eng/Audio.h"
#include "sdl/MixerLib.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include <SDL.h>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <thread>
#define SKYVOLT_AUDIO_THREAD 1
#endif

namespace eng {

namespace {

struct Sound {
    Mix_Chunk* chunk = nullptr;
    bool decoded = false; // the loader is done with it, chunk or not
    bool playWhenReady = false;
    int playVolume = MIX_MAX_VOLUME;
    bool playLoop = false;
};

struct Job {
    std::string file;        // as asked for; empty for a measurement
    std::string fullPath;    // found on the main thread: the search paths are the main loop's
    uint64_t turn = 0;       // the main loop's turn when it was queued
    long* samples = nullptr; // measurements: the result, set before `measured`
    bool* measured = nullptr;
};

} // namespace

struct Audio::Impl {
    std::mutex mu;
    std::condition_variable wake, idle;
    std::deque<Job> queue;
    std::map<uint64_t, size_t> unfinished; // files queued or being decoded, by turn
    std::map<std::string, Sound> sounds;
    // Lines for the log, each with the turn its file was queued in; the log is the main loop's,
    // never the loader's.
    std::deque<std::pair<uint64_t, std::string>> notes;
    // Turns of the main loop (dispatchLoads calls). A line is handed over two turns after its
    // file was queued, and headless frames wait only for files queued a turn before: the
    // launch's sounds have all of frame 0 and 1 to load, and a run that quits on frame 1
    // never waits for them.
    uint64_t turn = 0;
    static constexpr uint64_t kLag = 2;
    bool started = false, quit = false, withDevice = false;
    bool loadLib = false; // asked to load the mixer library ahead of the first file
    // Loader side; `mix` is published under mu before the first chunk.
    const MixerLib* mix = nullptr;
    bool mixerOpen = false, mixerFailed = false;
#ifdef SKYVOLT_AUDIO_THREAD
    std::thread loader;
#endif

    void loop();
    void run(Job& job);
    bool ensureMixer(uint64_t turn);
    void closeMixer();
    void submit(Job job);
    void startLoader();
};

// Loader side: loads the library and opens the mixer on first use. Without a device the mixer
// is closed again whenever the queue runs dry, so exit has nothing to close.
bool Audio::Impl::ensureMixer(uint64_t queuedTurn) {
    if (mixerOpen) return true;
    if (mixerFailed) return false;
    std::string why;
    const MixerLib* lib = mixerLib(&why);
    auto fail = [&](std::string line) {
        mixerFailed = true;
        std::lock_guard<std::mutex> lk(mu);
        notes.emplace_back(queuedTurn, std::move(line));
        return false;
    };
    if (!lib) return fail("audio: " + why);
    static std::once_flag codecs;
    std::call_once(codecs, [lib] { lib->init(MIX_INIT_MP3); });
    // Without a device the dummy driver's thread sleeps one buffer at a time and closing waits
    // for it: a small buffer keeps that wait to a couple of milliseconds.
    if (lib->openAudio(44100, MIX_DEFAULT_FORMAT, 2, withDevice ? 1024 : 128) != 0)
        return fail(std::string("audio: ") + SDL_GetError());
    lib->allocateChannels(16);
    mixerOpen = true;
    std::lock_guard<std::mutex> lk(mu);
    mix = lib;
    return true;
}

void Audio::Impl::closeMixer() {
    std::vector<Mix_Chunk*> chunks;
    {
        std::lock_guard<std::mutex> lk(mu);
        for (auto& [name, s] : sounds)
            if (s.chunk) chunks.push_back(s.chunk), s.chunk = nullptr;
    }
    if (!mixerOpen) return;
    // Halts every channel first, so no chunk is freed while it plays.
    mix->closeAudio();
    for (Mix_Chunk* c : chunks) mix->freeChunk(c);
    mixerOpen = false;
}

void Audio::Impl::run(Job& job) {
    if (!ensureMixer(job.turn)) {
        if (job.measured) *job.samples = -1;
        return;
    }
    if (job.measured) {
        Mix_Chunk* c = mix->loadWav(job.fullPath.c_str());
        *job.samples = c ? static_cast<long>(c->alen / 4) : -1; // 16-bit stereo frames
        if (c) mix->freeChunk(c);
        return;
    }
    Mix_Chunk* c = job.fullPath.empty() ? nullptr : mix->loadWav(job.fullPath.c_str());
    Sound play;
    {
        std::lock_guard<std::mutex> lk(mu);
        Sound& s = sounds[job.file];
        s.decoded = true;
        if (!c) notes.emplace_back(job.turn, "audio: cannot load " + job.file);
        // Headless: the file decodes, which is all there is to know; nothing is ever heard.
        if (c && withDevice) s.chunk = c;
        play = s;
        s.playWhenReady = false;
    }
    if (c && !withDevice) mix->freeChunk(c);
    if (play.chunk && play.playWhenReady) {
        mix->volumeChunk(play.chunk, play.playVolume);
        mix->playChannel(-1, play.chunk, play.playLoop ? -1 : 0);
    }
}

void Audio::Impl::loop() {
    bool libraryAsked = false;
    for (;;) {
        Job job;
        bool loadLibrary = false;
        {
            std::unique_lock<std::mutex> lk(mu);
            wake.wait(lk, [&] { return quit || (loadLib && !libraryAsked) || !queue.empty(); });
            if (quit) break;
            if (loadLib && !libraryAsked) {
                libraryAsked = loadLibrary = true;
            } else {
                job = std::move(queue.front());
                queue.pop_front();
            }
        }
        if (loadLibrary) {
            // Ahead of the first file, while the launch goes on; a failure is told with it.
            mixerLib(nullptr);
            continue;
        }
        run(job);
        bool dry;
        {
            std::lock_guard<std::mutex> lk(mu);
            if (--unfinished[job.turn] == 0) unfinished.erase(job.turn);
            dry = queue.empty();
            if (job.measured) *job.measured = true;
        }
        idle.notify_all();
        if (dry && !withDevice) closeMixer();
    }
    closeMixer();
    // SDL keeps per-thread state (its error text) for threads it did not make, and frees it
    // only when asked.
    SDL_TLSCleanup();
}

void Audio::Impl::submit(Job job) {
#ifdef SKYVOLT_AUDIO_THREAD
    {
        std::lock_guard<std::mutex> lk(mu);
        job.turn = turn;
        ++unfinished[turn];
        queue.push_back(std::move(job));
    }
    wake.notify_one();
#else
    // No threads (the browser): decoded at once, and logged at once since this is the main loop.
    run(job);
    if (job.measured) *job.measured = true;
    std::deque<std::pair<uint64_t, std::string>> lines;
    lines.swap(notes);
    for (auto& [g, line] : lines) log("%s", line.c_str());
    if (!withDevice) closeMixer();
#endif
}

Audio& Audio::getInstance() {
    static Audio a;
    return a;
}

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
    close();
}

void Audio::Impl::startLoader() {
#ifdef SKYVOLT_AUDIO_THREAD
    if (loader.joinable()) return;
    quit = false;
    loader = std::thread([this] { loop(); });
#endif
}

void Audio::startLoader() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->startLoader();
}

void Audio::loadLibrary() {
    {
        std::lock_guard<std::mutex> lk(impl_->mu);
        impl_->loadLib = true;
    }
    impl_->wake.notify_all();
}

bool Audio::open(bool withDevice) {
    Impl& m = *impl_;
    if (m.started) return true;
    // Without a device the dummy driver still lets the mixer decode every file. The subsystem
    // starts here, on the main thread: SDL's own start-up is not safe from two threads.
    if (!withDevice) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("audio: %s", SDL_GetError());
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(m.mu);
        m.withDevice = withDevice;
        m.started = true;
        m.startLoader();
    }
    m.wake.notify_all();
    return true;
}

void Audio::close() {
    Impl& m = *impl_;
#ifdef SKYVOLT_AUDIO_THREAD
    {
        // Files not yet begun are dropped: exit waits for one file at most.
        std::lock_guard<std::mutex> lk(m.mu);
        m.quit = true;
        m.queue.clear();
    }
    m.wake.notify_all();
    m.idle.notify_all();
    if (m.loader.joinable()) m.loader.join();
    if (!m.started) return;
#else
    if (!m.started) return;
    m.closeMixer();
#endif
    std::lock_guard<std::mutex> lk(m.mu);
    m.sounds.clear();
    m.notes.clear();
    m.unfinished.clear();
    m.mix = nullptr;
    m.started = false;
    m.loadLib = false;
}

void Audio::preloadEffect(const std::string& file) {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (!m.started || m.sounds.count(file)) return;
        m.sounds[file];
    }
    Job job;
    job.file = file;
    job.fullPath = FileUtils::getInstance().fullPathForFilename(file);
    m.submit(std::move(job));
}

int Audio::playEffect(const std::string& file, bool loop, float, float, float gain) {
    if (observer_) observer_(file);
    Impl& m = *impl_;
    const int volume = static_cast<int>(std::lround(MIX_MAX_VOLUME * volume_ * gain));
    Mix_Chunk* chunk = nullptr;
    const MixerLib* mix = nullptr;
    bool queue = false;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (!m.started) return -1;
        auto it = m.sounds.find(file);
        queue = it == m.sounds.end();
        Sound& s = m.sounds[file];
        if (s.chunk) {
            chunk = s.chunk, mix = m.mix;
        } else if (!s.decoded && m.withDevice) {
            s.playWhenReady = true, s.playVolume = volume, s.playLoop = loop;
        }
    }
    if (queue) {
        Job job;
        job.file = file;
        job.fullPath = FileUtils::getInstance().fullPathForFilename(file);
        m.submit(std::move(job));
    }
    if (!chunk) return -1;
    mix->volumeChunk(chunk, volume);
    return mix->playChannel(-1, chunk, loop ? -1 : 0);
}

int Audio::playingCount() const {
    Impl& m = *impl_;
    const MixerLib* mix;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        mix = m.withDevice ? m.mix : nullptr;
    }
    return mix ? mix->playing(-1) : 0;
}

void Audio::setEffectsVolume(float v) {
    volume_ = v < 0 ? 0 : (v > 1 ? 1 : v);
}

void Audio::dispatchLoads() {
    Impl& m = *impl_;
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        for (auto it = m.notes.begin(); it != m.notes.end();) {
            if (it->first + Impl::kLag <= m.turn) {
                lines.push_back(std::move(it->second));
                it = m.notes.erase(it);
            } else {
                ++it;
            }
        }
        ++m.turn;
    }
    for (const std::string& l : lines) log("%s", l.c_str());
}

void Audio::waitForLoads() {
    Impl& m = *impl_;
    std::unique_lock<std::mutex> lk(m.mu);
    m.idle.wait(lk, [&m] {
        return m.unfinished.empty() || m.unfinished.begin()->first + Impl::kLag > m.turn;
    });
}

long Audio::decodedSamples(const std::string& fullPath) {
    Impl& m = *getInstance().impl_;
    long samples = -1;
    bool measured = false;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (!m.started) return -1;
    }
    Job job;
    job.fullPath = fullPath;
    job.samples = &samples;
    job.measured = &measured;
    m.submit(std::move(job));
    std::unique_lock<std::mutex> lk(m.mu);
    m.idle.wait(lk, [&] { return measured || m.quit; });
    return measured ? samples : -1;
}

} // namespace eng
