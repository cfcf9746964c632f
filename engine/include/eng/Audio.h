// Sound effects. Files are decoded on a loader thread (which also loads the mixer library on the
// desktop), so neither start-up nor a frame waits for them.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace eng {

class Audio {
  public:
    static Audio& getInstance() { // asked every frame
        static Audio a;
        return a;
    }
    /// Starts the loader: with a real device, or none (files are still decoded, so a broken one
    /// is reported, but nothing is heard). False when the platform has no audio at all.
    bool open(bool withDevice);
    /// Makes the loader's thread now, idle until open (open makes it otherwise): a thread made
    /// while another thread loads a library waits for the whole load.
    void startLoader();
    /// Asks the loader to load the mixer library now, ahead of the first file. Any thread.
    void loadLibrary();
    /// Stops the loader between two files and frees every sound.
    void close();
    /// Queues the file for decoding. A file that cannot be decoded is logged from
    /// dispatchLoads, on the main loop.
    void preloadEffect(const std::string& file);
    /// Plays once (loop false). A sound still being decoded plays when it is ready (with a real
    /// device); a file never preloaded is queued now. Never waits. Returns a channel, or -1 when
    /// nothing plays at once.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1);
    /// 0..1; applies to every effect and stays set.
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return volume_; }
    /// Called for every effect asked to play (the trace), whether or not it can be heard.
    void setPlayObserver(std::function<void(const std::string&)> fn) { observer_ = std::move(fn); }
    /// Main loop, once a frame: logs what the loader could not load. A line is handed over on
    /// the second call after its file was queued, never sooner, so headless runs log it on a
    /// fixed frame.
    void dispatchLoads();
    /// Blocks until the files whose lines the next dispatchLoads hands over are decoded or given
    /// up (headless frames): those queued before the last dispatchLoads.
    void waitForLoads();
    /// Effects sounding now (0 without a device).
    int playingCount() const;
    /// Decodes a file with the same loader as preloadEffect and reports the sample count, -1
    /// when it does not decode. Needs open(); blocks.
    static long decodedSamples(const std::string& fullPath);

    ~Audio();

  private:
    struct Impl;
    Audio();
    float volume_ = 1;
    std::function<void(const std::string&)> observer_;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
