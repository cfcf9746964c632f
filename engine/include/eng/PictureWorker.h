// Decoding of pictures from outside on worker threads; the main loop only receives finished
// pixels (and makes textures of them), so no picture can hold up a frame.
#pragma once
#include "eng/PictureDecoder.h"
#include "eng/Ref.h"
#include <functional>
#include <memory>
#include <vector>

namespace eng {

class PictureWorker {
  public:
    /// Gets the pixels, empty when the bytes were no picture within the limits or the decoding
    /// went over its budget.
    using Done = std::function<void(Pixels&& pixels)>;
    static PictureWorker* getInstance();
    static PictureWorker* existing();
    /// Stops the workers; decodings under way give up, nothing more is handed over.
    static void destroyInstance();

    /// Queues the bytes; `done` runs on the main loop, from dispatchResults. `keep` (may be null)
    /// holds one reference until then.
    void decode(std::vector<char> bytes, const DecodeLimits& limits, Ref* keep, Done done);
    /// Main loop: hands over the pictures decoded so far.
    void dispatchResults();
    /// Blocks until every picture queued so far is decoded or given up (headless frames), or
    /// until `stop` says so (asked every few milliseconds).
    void waitForAll(const std::function<bool()>& stop = {});
    size_t pending() const;

  private:
    struct Impl;
    PictureWorker();
    ~PictureWorker();
    std::unique_ptr<Impl> impl_;
};

} // namespace eng
