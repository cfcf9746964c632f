/*
 * Plays sound effects from files that loader jobs decode, keeping one entry per file in a table
 * shared under the mutex. preloadEffect and playEffect submit a job on the first request for a
 * file; later ones find its entry. dispatchLoads advances the turn counter and releases waiting
 * log lines kLag turns after their stamp, and waitForLoads blocks by the same turn rule. Requests
 * for effects do nothing until open has succeeded.
 */
#include "eng/Audio.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "sdl/SoundLoader.h"
#include <SDL.h>
#include <cmath>
#include <utility>
#include <vector>

namespace eng {

Audio::Audio() : impl_(std::make_unique<Impl>()) {}

Audio::~Audio() {
    close();
}

void Audio::startLoader() {
    std::lock_guard<std::mutex> lk(impl_->mu);
    impl_->startLoader();
}

void Audio::loadLibrary() {
    impl_->loadLibrary();
}

// Once started, a further call returns true and ignores withDevice; the first choice holds until
// close.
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
    return true;
}

void Audio::close() {
    Impl& m = *impl_;
    // Comes before the started test because startLoader can be called without open, which leaves
    // started false.
    m.stopLoader();
    if (!m.started) return;
    std::lock_guard<std::mutex> lk(m.mu);
    m.sounds.clear();
    m.notes.clear();
    m.noted = false;
    m.unfinished.clear();
    m.mix = nullptr;
    m.started = false;
}

void Audio::preloadEffect(const std::string& file) {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (!m.started || m.sounds.count(file)) return;
        // The empty entry marks the file as asked for, so a later preload or play does not submit
        // it again.
        m.sounds[file];
    }
    SoundJob job;
    job.file = file;
    job.fullPath = FileUtils::getInstance().fullPathForFilename(file);
    m.submit(std::move(job));
}

int Audio::playEffect(const std::string& file, bool loop, float, float, float gain) {
    if (observer_) observer_(file);
    Impl& m = *impl_;
    // With volume_ 0.5 and gain 0.5 this is 128 * 0.25 = 32. Only volume_ is clamped to 0..1, not
    // gain.
    const int volume = static_cast<int>(std::lround(MIX_MAX_VOLUME * volume_ * gain));
    Mix_Chunk* chunk = nullptr;
    const MixerLib* mix = nullptr;
    bool queue = false;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        if (!m.started) return -1;
        auto it = m.sounds.find(file);
        // Must be read before the next line, whose operator[] creates the missing entry.
        queue = it == m.sounds.end();
        SoundFile& s = m.sounds[file];
        if (s.chunk) {
            chunk = s.chunk, mix = m.mix;
        } else if (!s.decoded && m.withDevice) {
            // Each call before decoding overwrites the last, so several early requests leave one,
            // with the newest volume and loop.
            s.playWhenReady = true, s.playVolume = volume, s.playLoop = loop;
        }
    }
    if (queue) {
        SoundJob job;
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
    if (!m.noted.load(std::memory_order_acquire)) {
        // Nearly every frame: no line waits, so no lock. One written meanwhile waits its turns.
        ++m.turn;
        m.handOver();
        return;
    }
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lk(m.mu);
        for (auto it = m.notes.begin(); it != m.notes.end();) {
            // If kLag were 2, a line stamped 5 would go out once the turn reaches 7.
            if (it->first + Impl::kLag <= m.turn) {
                lines.push_back(std::move(it->second));
                it = m.notes.erase(it);
            } else {
                ++it;
            }
        }
        m.noted = !m.notes.empty();
        ++m.turn;
    }
    m.handOver();
    for (const std::string& l : lines) log("%s", l.c_str());
}

void Audio::waitForLoads() {
    Impl& m = *impl_;
    std::unique_lock<std::mutex> lk(m.mu);
    // Waits only while the first unfinished entry is due: with a lag of 2 at turn 7, one stamped 5
    // is waited for and one stamped 6 is not.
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
    SoundJob job;
    job.fullPath = fullPath;
    // The job gets pointers to this call's locals, which is why the call blocks below until the
    // result is marked or the loader quits.
    job.samples = &samples;
    job.measured = &measured;
    m.submit(std::move(job));
    std::unique_lock<std::mutex> lk(m.mu);
    m.idle.wait(lk, [&] { return measured || m.quit; });
    return measured ? samples : -1;
}

} // namespace eng
