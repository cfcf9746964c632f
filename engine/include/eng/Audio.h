// Sound effects.
#pragma once
#include <functional>
#include <map>
#include <string>

struct Mix_Chunk;

namespace eng {

class Audio {
  public:
    static Audio& getInstance();
    /// Opens the output: a real device, or none (decoding still works, nothing is heard).
    bool open(bool withDevice);
    void close();
    /// Decodes and keeps the file; false when it cannot be decoded.
    bool preloadEffect(const std::string& file);
    /// Plays once (loop false). Returns a handle, or -1 when nothing plays.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1, float pan = 0,
                   float gain = 1);
    /// 0..1; applies to every effect and stays set.
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return volume_; }
    /// Called for every effect asked to play (the trace).
    void setPlayObserver(std::function<void(const std::string&)> fn) { observer_ = std::move(fn); }
    /// Decodes a file with the same loader as preloadEffect and reports the sample count.
    static long decodedSamples(const std::string& fullPath);

    ~Audio() { close(); }

  private:
    Audio() = default;
    Mix_Chunk* load(const std::string& file);
    std::map<std::string, Mix_Chunk*> chunks_;
    float volume_ = 1;
    bool open_ = false;
    std::function<void(const std::string&)> observer_;
};

} // namespace eng
