// When SKYVOLT_FRAME_LOG names a file, the desktop run writes there, one line a presented frame,
// in milliseconds: the interval since the frame before, the time the frame's own work took (its
// input, update, drawing and swap), how long the drawn frame waited for its due time, how long it
// was asked to wait, and the swap's own time: how evenly frames reach the screen, whether a late
// one was our doing, the wait's or the swap's, and how much room the work left.
#pragma once
#include <string>
#include <vector>

namespace eng::runtime {

class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    void started();
    /// The frame is drawn; it now waits for its due time.
    void drawn();
    /// The wait is over (it was asked for `askedSeconds`); the swap begins.
    void presenting(double askedSeconds);
    void presented();

  private:
    struct Frame {
        double interval, work, wait, asked, swap;
    };
    std::string path_;
    std::vector<Frame> frames_;
    double last_ = -1, start_ = 0, drawn_ = 0, wait_ = 0, asked_ = 0, swapStart_ = 0;
};

} // namespace eng::runtime
